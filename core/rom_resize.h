#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/rom_file.h"

// Growing a ROM file to 32 MB or cutting it to 8 or 16 MB. The file is replaced
// as a whole (a resized copy beside it, renamed over it, its mode kept), so a
// failure at any point, a full disk included, leaves the old ROM as it was.
namespace korvex::rom_resize {

inline constexpr std::uint64_t kExpandedLength = 0x2000000;  // 32 MB
inline constexpr std::uint64_t kEightMb = 0x800000;
inline constexpr std::uint64_t kSixteenMb = 0x1000000;

// The English texts; the editor shows them from its string table.
inline constexpr std::string_view kExpandedAlready = "ROM is expanded already.";
inline constexpr std::string_view kExpanded = "ROM expanded successfully";
inline constexpr std::string_view kExpandedSize = " (32 MB).";
inline constexpr std::string_view kShrunkAlready = "ROM is shrunk already.";
inline constexpr std::string_view kShrinkWarning =
    "Warning! This action cannot be undone.\nContinue?";
inline constexpr std::string_view kShrunk = "ROM shrunk successfully";
inline constexpr std::string_view kMbEnd = " MB).";

enum class Outcome {
  kReady,    // a check found work to do
  kDone,     // the file has its new length
  kAlready,  // the file has that length or is beyond it; nothing changed
  kFailed,   // nothing changed; error_number and description say why
};

struct Result {
  Outcome outcome = Outcome::kFailed;
  int error_number = 0;  // 53 file not found, 61 disk full, 75 access
  std::string description;
  std::uint64_t length = 0;  // the file's length afterwards
  // What finishing a save a crash interrupted did, to be told once; "" mostly.
  std::string recovery_notice;
};

inline constexpr std::string_view kNotGbaQuestion =
    "This file is not a GameBoy Advance ROM: its header is missing.\nExpand it to 32 MB anyway?";

// True when the file can be read and holds no GBA cartridge header: too short
// for one, or without its fixed byte and header check value. A file that cannot
// be read is left to Expand, which says why.
bool LacksGbaHeader(const std::string& path);
// Grows the file to 32 MB with bytes of the fill value.
Result Expand(const std::string& path, std::uint8_t fill, const rom_file::SaveHook& hook = {});
// Whether Shrink would cut the file (kReady), finds it small enough already, or
// cannot work on it; changes nothing. target is kEightMb or kSixteenMb.
Result CheckShrink(const std::string& path, std::uint64_t target);
// Cuts the file to target bytes.
Result Shrink(const std::string& path, std::uint64_t target, const rom_file::SaveHook& hook = {});

// "Error 75: Path/File access error (the ROM is read-only)."; word is the leading
// "Error " for a caller that translates it.
std::string FailureText(const Result& result, std::string_view word = "Error ");
// "ROM expanded successfully (32 MB)." and "ROM shrunk successfully (8 MB).".
std::string ExpandedText();
std::string ShrunkText(std::uint64_t target);
// 8 or 16.
int Megabytes(std::uint64_t length);

}  // namespace korvex::rom_resize
