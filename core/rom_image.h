#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rom_file.h"

// A ROM image for one compile or decompile. The file is mapped privately, so a
// run reads only the pages it touches; reads past the end give zero; writes stay
// in this process and reach the file only through Save(), a journaled write in
// place (see rom_journal.h).
namespace korvex {

// What follows from the game code at 0xAC and the language byte at 0xAF.
struct GameProfile {
  std::string game_code;         // the three bytes at 0xAC as characters
  bool fire_red_family = false;  // "BPR", "BPG"
  int highest_opcode = 0xE2;
  std::uint8_t free_space_byte = 0xFF;
  bool emerald_statements = false;  // registernav, cmdd3, cmdd4 accepted
  bool japanese = false;            // language byte 'J'
};

GameProfile ProfileForGame(std::string_view game_code, std::uint8_t language_byte = 0);

enum class RomOpenError { kNone, kMissing, kAccess };

class RomImage {
 public:
  static constexpr std::uint32_t kDebugLength = 0x1000000;

  // Maps the file. A missing file (or empty path) gives kMissing; a file that
  // cannot be read or made writable, or whose folder does not let Save() put its
  // journal beside it, gives kAccess. A read-only file is made writable. A save
  // that a crash interrupted is finished first (see RecoveryNotice()).
  static std::optional<RomImage> Open(const std::string& path, RomOpenError* error = nullptr,
                                      bool make_writable = true);
  // An in-memory scratch image of the given length that reads as zeros (debug compile).
  static RomImage Scratch(std::uint32_t length = kDebugLength);
  // An image over the given bytes, not tied to a file (tests, tools).
  static RomImage FromBytes(std::vector<std::uint8_t> bytes, std::string path = {});

  const std::string& Path() const { return path_; }
  std::uint32_t Length() const { return length_; }
  // Grows or shrinks the logical length (a debug compile's #dynamic doubles it).
  void SetLength(std::uint32_t length);

  std::uint8_t ReadByte(std::uint32_t offset) const;
  std::uint16_t ReadWord(std::uint32_t offset) const;
  std::uint32_t ReadDword(std::uint32_t offset) const;
  std::vector<std::uint8_t> Read(std::uint32_t offset, std::uint32_t count) const;
  // All bytes actually held (the file's contents plus staged writes); past them
  // everything reads as zero. Pages of a file are read as this is walked.
  std::span<const std::uint8_t> Bytes() const { return {Data(), held_}; }

  std::uint32_t Position() const { return position_; }
  void Seek(std::uint32_t offset) { position_ = offset; }
  // Writes at the current position and advances it. Returns kErrOutsideRom (63)
  // when the last byte would lie at or past Length(), writing nothing; else 0.
  int Write(std::span<const std::uint8_t> bytes);
  int WriteAt(std::uint32_t offset, std::span<const std::uint8_t> bytes);
  // Writes count copies of value at offset, under the same rule as WriteAt.
  int Fill(std::uint32_t offset, std::uint32_t count, std::uint8_t value);

  std::string GameCode() const;
  std::uint8_t LanguageByte() const { return ReadByte(0xAF); }
  GameProfile Profile() const { return ProfileForGame(GameCode(), LanguageByte()); }

  bool IsDirty() const { return !dirty_.empty(); }
  // The changed [begin, end) ranges that Save() writes, sorted and disjoint.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ChangedRanges() const {
    return dirty_;
  }
  // Writes the changed ranges into the file at Path() in place, journaled, and
  // records the save in the undo history under `script`; the file is the old
  // one or the new one at every moment, also across a crash. Changes past the
  // file's end replace it by a longer copy instead (rom_file::ReplaceWithPatches).
  // An image without a path, or without changes, saves nothing and succeeds.
  // `hook` lets tests stop the save between its steps.
  bool Save(std::string* error = nullptr, const rom_file::SaveHook& hook = {},
            const std::string& script = {});

  // What opening the file did about a save a crash interrupted, for the user;
  // "" when there was none.
  const std::string& RecoveryNotice() const { return recovery_notice_; }

 private:
  const std::uint8_t* Data() const { return mapping_ ? mapping_->Data() : owned_.data(); }
  // Makes [0, end) writable memory; the bytes past what is held read as zero.
  std::uint8_t* Hold(std::uint32_t end);
  void MarkDirty(std::uint32_t begin, std::uint32_t end);

  std::string path_;
  std::string recovery_notice_;
  // The file's pages, or (scratch images, FromBytes, a file image grown past its
  // end) bytes of our own.
  std::unique_ptr<rom_file::PrivateMapping> mapping_;
  std::vector<std::uint8_t> owned_;
  bool cut_ = false;        // the file got shorter under a mapping since dropped
  std::uint32_t held_ = 0;  // bytes of Data() that belong to the image
  std::uint32_t length_ = 0;
  std::uint32_t position_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> dirty_;  // [begin, end) ranges
};

// The address at which the GBA maps the start of the cartridge: a ROM pointer is
// a file offset plus this base (0x09xxxxxx reaches the upper 16 MB).
inline constexpr std::uint32_t kRomBase = 0x08000000;

// True for the top byte of a pointer into the cartridge's 32 MB: 0x08 or 0x09.
inline constexpr bool IsRomPointerTop(std::uint8_t top) {
  return (top & 0xFE) == (kRomBase >> 24);
}
// True for a pointer into the cartridge's 32 MB.
inline constexpr bool IsRomPointer(std::uint32_t pointer) {
  return IsRomPointerTop(static_cast<std::uint8_t>(pointer >> 24));
}
// The ROM pointer of a file offset below 32 MB.
inline constexpr std::uint32_t OffsetToPointer(std::uint32_t offset) { return offset + kRomBase; }

// ROM pointers. Forming returns 0 and the stored value, kErrOverflow above
// 0x9FFFFFF, kErrTypeMismatch for negative values.
struct PointerResult {
  int error = 0;
  std::uint32_t value = 0;
};
PointerResult FormPointer(std::int64_t value, bool auto_bank);
// Clears the top four bits and subtracts 0x08000000 (wraps for non-ROM pointers).
std::uint32_t PointerToOffset(std::uint32_t pointer);

}  // namespace korvex
