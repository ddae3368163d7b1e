/*
 * Grows or cuts a ROM file by having a resized copy replace it, and words the outcome for the
 * user. Expand and Shrink share one path: Examine vets the file and finds its length, the length
 * decides whether there is work, and Resize does the replacing. Only kReady lets that path go on
 * to Resize; another outcome goes straight back to the caller. Resize starts a fresh Result, so
 * the recovery notice from Examine is carried over by hand, on failure too.
 */
#include "core/rom_resize.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/error_numbers.h"
#include "core/rom_journal.h"

namespace korvex::rom_resize {

namespace {

namespace fs = std::filesystem;

// The outcome is left at its default, kFailed, and the length at 0.
Result Failure(int number, std::string detail) {
  Result result;
  result.error_number = number;
  result.description = std::string(ErrorDescription(number)) + " (" + std::move(detail) + ")";
  return result;
}

Result FailureFromErrno(int number, const std::string& path) {
  switch (number) {
    case ENOENT:
      return Failure(kErrFileNotFound, "the ROM " + path + " no longer exists");
    case ENOSPC:
    case EDQUOT:
      return Failure(kErrDiskFull, "no room for the resized ROM beside " + path);
    default:
      return Failure(kErrFileAccess, std::strerror(number));
  }
}

// The file as a resize finds it: there, a plain file, writable, in a folder that
// takes the new copy. Sets the length on success.
Result Examine(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // A missing file can set ec as well, so this test comes before the one on ec; the other way
  // round it would be reported as an access error.
  if (path.empty() || status.type() == fs::file_type::not_found)
    return Failure(kErrFileNotFound, "the ROM " + path + " no longer exists");
  if (ec || status.type() != fs::file_type::regular)
    return Failure(kErrFileAccess, path + " is not a ROM file");
  // The copy must start from a whole save, not from half of one.
  const std::string notice = rom_journal::Recover(path);
  Result result = [&] {
    // A read-only ROM is the user's choice; a resize does not overrule it.
    if (::access(path.c_str(), W_OK) != 0)
      return Failure(kErrFileAccess, "the ROM " + path + " is read-only");
    if (!rom_file::FolderIsWritable(path))
      return Failure(kErrFileAccess, "the folder of " + path + " cannot be written");
    Result ready;
    ready.length = fs::file_size(path, ec);
    // On failure file_size returns the largest value, which would pass for a huge ROM, so the
    // length counts only when ec is clear.
    if (ec) return FailureFromErrno(ec.value(), path);
    ready.outcome = Outcome::kReady;
    return ready;
  }();
  // Set whether or not the checks passed: once Recover has dealt with a journal, a later call has
  // nothing left to tell.
  result.recovery_notice = notice;
  return result;
}

Result Resize(const std::string& path, std::uint64_t length, std::uint8_t fill,
              const rom_file::SaveHook& hook) {
  int number = 0;
  if (!rom_file::ReplaceResized(path, length, fill, nullptr, &number, hook))
    return FailureFromErrno(number, path);
  Result result;
  result.outcome = Outcome::kDone;
  result.length = length;
  return result;
}

}  // namespace

bool LacksGbaHeader(const std::string& path) {
  // The header's layout: a fixed 0x96 at 0xB2, and at 0xBD the value that
  // makes the bytes 0xA0 to 0xBD sum to -0x19, which the console checks at boot.
  constexpr std::size_t kFixedAt = 0xB2, kCheckAt = 0xBD, kSumFrom = 0xA0, kLength = 0xC0;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::array<char, kLength> header{};
  file.read(header.data(), kLength);
  // A short read means a file too short for a header, unless the stream went bad: a read error
  // answers false, like a file that does not open.
  if (file.gcount() < static_cast<std::streamsize>(kLength)) return !file.bad();
  std::uint8_t sum = 0;
  // The check byte itself is part of the sum, which wraps at eight bits. If 0xA0 to 0xBC sum to
  // 0x10, the check byte must be 0xD7: 0x10 + 0xD7 + 0x19 = 0x100, which is 0 in a byte.
  for (std::size_t i = kSumFrom; i <= kCheckAt; ++i) sum += static_cast<std::uint8_t>(header[i]);
  return static_cast<std::uint8_t>(header[kFixedAt]) != 0x96 ||
         static_cast<std::uint8_t>(sum + 0x19) != 0;
}

Result Expand(const std::string& path, std::uint8_t fill, const rom_file::SaveHook& hook) {
  Result result = Examine(path);
  if (result.outcome != Outcome::kReady) return result;
  if (result.length >= kExpandedLength) {
    result.outcome = Outcome::kAlready;
    return result;
  }
  Result resized = Resize(path, kExpandedLength, fill, hook);
  resized.recovery_notice = std::move(result.recovery_notice);
  return resized;
}

Result CheckShrink(const std::string& path, std::uint64_t target) {
  Result result = Examine(path);
  if (result.outcome == Outcome::kReady && target >= result.length)
    result.outcome = Outcome::kAlready;
  return result;
}

Result Shrink(const std::string& path, std::uint64_t target, const rom_file::SaveHook& hook) {
  // The whole check runs again here, so a file that changed since the caller's own CheckShrink is
  // judged as it is now.
  Result result = CheckShrink(path, target);
  if (result.outcome != Outcome::kReady) return result;
  Result resized = Resize(path, target, 0, hook);
  resized.recovery_notice = std::move(result.recovery_notice);
  return resized;
}

std::string FailureText(const Result& result, std::string_view word) {
  return std::string(word) + std::to_string(result.error_number) + ": " + result.description + ".";
}

std::string ExpandedText() {
  return std::string(kExpanded) + std::string(kExpandedSize);
}

int Megabytes(std::uint64_t length) {
  // Rounds down to whole megabytes: 0x1000000 / 0x100000 = 16.
  return static_cast<int>(length / 0x100000);
}

std::string ShrunkText(std::uint64_t target) {
  return std::string(kShrunk) + " (" + std::to_string(Megabytes(target)) + std::string(kMbEnd);
}

}  // namespace korvex::rom_resize
