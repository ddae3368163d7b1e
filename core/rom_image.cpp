/*
 * Holds a ROM as bytes that can be changed in memory and later saved. Reads take bytes from Data()
 * below held_ and give zero past it. Writes are checked against length_, get their memory from
 * Hold() and are recorded by MarkDirty(), whose ranges tell Save() what to put into the file. The
 * bytes live in a private mapping or in owned_, and Hold() moves them from the first to the second
 * once a write passes the mapped size. Throughout, held_ stays at or below length_. The free
 * functions derive settings from a game code and convert between offsets and pointers.
 */
#include "core/rom_image.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/command_database.h"
#include "core/error_numbers.h"
#include "core/game.h"
#include "core/rom_journal.h"

namespace korvex {

namespace {

constexpr std::uint32_t kGameCodeOffset = 0xAC;
constexpr std::int64_t kHighestPointer = 0x9FFFFFF;
// The last offset in 32 MB; adding kRomBase to it gives exactly kHighestPointer.
constexpr std::int64_t kHighestBankedOffset = 0x1FFFFFF;

namespace fs = std::filesystem;

}  // namespace

GameProfile ProfileForGame(std::string_view game_code, std::uint8_t language_byte) {
  GameProfile profile;
  profile.game_code = std::string(game_code);
  profile.japanese = language_byte == 'J';
  const GameFamily family = FamilyOfGame(game_code);
  profile.highest_opcode = HighestOpcodeForGame(game_code);
  if (family == GameFamily::kFireRedLeafGreen) {
    profile.fire_red_family = true;
  } else if (family == GameFamily::kEmerald) {
    profile.free_space_byte = 0x00;
    profile.emerald_statements = true;
  } else if (game_code == std::string_view("\0\0\0", 3)) {
    // An empty image (the debug compile's scratch ROM) accepts everything.
    profile.emerald_statements = true;
  }
  return profile;
}

std::optional<RomImage> RomImage::Open(const std::string& path, RomOpenError* error,
                                       bool make_writable) {
  auto fail = [error](RomOpenError why) -> std::optional<RomImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (error) *error = RomOpenError::kNone;
  if (path.empty()) return fail(RomOpenError::kMissing);

  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Tested before ec, since a missing file can set ec too and would then be reported as kAccess.
  if (status.type() == fs::file_type::not_found) return fail(RomOpenError::kMissing);
  if (ec || status.type() != fs::file_type::regular) return fail(RomOpenError::kAccess);

  if (make_writable) {
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
      fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
      if (ec) return fail(RomOpenError::kAccess);
    }
    // Told now rather than after the whole compile: Save() needs the folder.
    if (!rom_file::FolderIsWritable(path)) return fail(RomOpenError::kAccess);
  }

  RomImage image;
  // Before the first byte is read: a half-finished save must not be seen.
  image.recovery_notice_ = rom_journal::Recover(path);
  int error_number = 0;
  image.mapping_ = rom_file::PrivateMapping::Open(path, &error_number);
  // Offsets are 32 bits wide, so a larger file could not be addressed to its end.
  if (!image.mapping_ || image.mapping_->Size() > std::numeric_limits<std::uint32_t>::max())
    return fail(RomOpenError::kAccess);
  image.path_ = path;
  image.held_ = static_cast<std::uint32_t>(image.mapping_->Size());
  image.length_ = image.held_;
  return image;
}

// Allocates nothing: held_ stays 0, so every read gives zero until a write makes Hold() grow
// owned_.
RomImage RomImage::Scratch(std::uint32_t length) {
  RomImage image;
  image.length_ = length;
  return image;
}

RomImage RomImage::FromBytes(std::vector<std::uint8_t> bytes, std::string path) {
  RomImage image;
  image.length_ = static_cast<std::uint32_t>(
      std::min<std::size_t>(bytes.size(), std::numeric_limits<std::uint32_t>::max()));
  image.owned_ = std::move(bytes);
  image.owned_.resize(image.length_);
  image.held_ = image.length_;
  image.path_ = std::move(path);
  return image;
}

// Growing changes only length_; memory follows when something is written there. Shrinking lowers
// held_ as well, so bytes cut off read as zero even if the length is raised again.
void RomImage::SetLength(std::uint32_t length) {
  length_ = length;
  if (held_ > length) {
    held_ = length;
    if (!mapping_) owned_.resize(length);
    // Changes past the new end can no longer reach the file.
    std::erase_if(dirty_, [length](const auto& range) { return range.first >= length; });
    // Ranges starting at or past the new end are gone by now, so clamping cannot leave an empty or
    // inverted one: with length 0x20, [0x10, 0x40) becomes [0x10, 0x20).
    for (auto& range : dirty_) range.second = std::min(range.second, length);
  }
}

std::uint8_t RomImage::ReadByte(std::uint32_t offset) const {
  return offset < held_ ? Data()[offset] : 0;
}

// Little-endian: the bytes 34 12 read as 0x1234.
std::uint16_t RomImage::ReadWord(std::uint32_t offset) const {
  return static_cast<std::uint16_t>(ReadByte(offset) | ReadByte(offset + 1) << 8);
}

std::uint32_t RomImage::ReadDword(std::uint32_t offset) const {
  return static_cast<std::uint32_t>(ReadWord(offset)) |
         static_cast<std::uint32_t>(ReadWord(offset + 2)) << 16;
}

std::vector<std::uint8_t> RomImage::Read(std::uint32_t offset, std::uint32_t count) const {
  std::vector<std::uint8_t> bytes(count, 0);
  if (offset < held_) {
    const std::size_t available = std::min<std::size_t>(count, held_ - offset);
    std::copy_n(Data() + offset, available, bytes.begin());
  }
  return bytes;
}

// The returned pointer holds only until the next call, which may reallocate owned_ or drop the
// mapping.
std::uint8_t* RomImage::Hold(std::uint32_t end) {
  if (mapping_ && end > mapping_->Size()) {
    // Grown past the file's end (only SetLength does that): our own bytes from here on.
    owned_.assign(mapping_->Data(), mapping_->Data() + held_);
    // Asked after the copy, which touches the held pages and may itself run into the cut, and
    // before the reset, which loses the answer. Save() refuses on either flag.
    cut_ = mapping_->Cut();
    mapping_.reset();
  }
  if (!mapping_ && owned_.size() < end) owned_.resize(end, 0);
  // After a shrink the file's bytes past the end must read as zero again.
  if (mapping_ && held_ < end) std::fill(mapping_->Data() + held_, mapping_->Data() + end, 0);
  // Raised last, because the fill above needs the old value to find where the stale bytes begin.
  held_ = std::max(held_, end);
  return mapping_ ? mapping_->Data() : owned_.data();
}

int RomImage::Write(std::span<const std::uint8_t> bytes) {
  const int result = WriteAt(position_, bytes);
  if (result == kErrNone) position_ += static_cast<std::uint32_t>(bytes.size());
  return result;
}

int RomImage::WriteAt(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return kErrNone;
  // Summed in 64 bits: offset 0xFFFFFFFF plus 2 bytes must exceed length_, not wrap round to 1.
  const std::uint64_t end = std::uint64_t{offset} + bytes.size();
  if (end > length_) return kErrOutsideRom;
  std::copy(bytes.begin(), bytes.end(), Hold(static_cast<std::uint32_t>(end)) + offset);
  MarkDirty(offset, static_cast<std::uint32_t>(end));
  return kErrNone;
}

int RomImage::Fill(std::uint32_t offset, std::uint32_t count, std::uint8_t value) {
  if (count == 0) return kErrNone;
  const std::uint64_t end = std::uint64_t{offset} + count;
  if (end > length_) return kErrOutsideRom;
  std::fill_n(Hold(static_cast<std::uint32_t>(end)) + offset, count, value);
  MarkDirty(offset, static_cast<std::uint32_t>(end));
  return kErrNone;
}

void RomImage::MarkDirty(std::uint32_t begin, std::uint32_t end) {
  // Sequential writes extend the last range, so the common case is O(1).
  if (!dirty_.empty() && dirty_.back().first <= begin) {
    auto& last = dirty_.back();
    if (begin <= last.second) {
      last.second = std::max(last.second, end);
      return;
    }
    dirty_.emplace_back(begin, end);
    return;
  }
  // Keep the ranges sorted and disjoint: merge every range the new one touches.
  auto first =
      std::lower_bound(dirty_.begin(), dirty_.end(), begin,
                       [](const auto& range, std::uint32_t at) { return range.second < at; });
  // The search finds the first range ending at or after begin, so ranges that merely touch are
  // merged too. With [0x10, 0x20), [0x30, 0x40) and [0x80, 0x90) present, adding [0x20, 0x30)
  // swallows the first two and leaves [0x10, 0x40) and [0x80, 0x90).
  auto last = first;
  while (last != dirty_.end() && last->first <= end) {
    begin = std::min(begin, last->first);
    end = std::max(end, last->second);
    ++last;
  }
  // Erasing returns the place where the merged range belongs, which keeps the order even when
  // nothing was merged.
  first = dirty_.erase(first, last);
  dirty_.insert(first, {begin, end});
}

std::string RomImage::GameCode() const {
  std::string code(3, '\0');
  for (std::uint32_t i = 0; i < 3; ++i) code[i] = static_cast<char>(ReadByte(kGameCodeOffset + i));
  return code;
}

bool RomImage::Save(std::string* error, const rom_file::SaveHook& hook,
                    const std::string& script) {
  if (path_.empty() || dirty_.empty()) return true;
  // What the compile read there was zeros, not the file: writing its result
  // into whatever the file holds now could corrupt it.
  if (cut_ || (mapping_ && mapping_->Cut())) {
    if (error) *error = "The ROM file got shorter while it was open: " + path_;
    return false;
  }
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path_, ec);
  bool saved = false;
  // The ranges are sorted and disjoint, so the last one has the highest end. ec comes first
  // because a failed file_size() returns the largest value, which would pass the comparison.
  if (!ec && dirty_.back().second <= size) {
    rom_journal::SaveOptions options;
    options.script = script;
    options.hook = hook;
    saved = rom_journal::SaveInPlace(path_, dirty_, Data(), options, error);
  } else {
    // A longer file needs new blocks anyway: a grown copy swapped in by rename().
    saved = rom_file::ReplaceWithPatches(path_, dirty_, Data(), error, hook);
  }
  if (!saved) return false;
  // Cleared only on success, so after a failure the changes are still recorded and Save() can be
  // called again.
  dirty_.clear();
  return true;
}

PointerResult FormPointer(std::int64_t value, bool auto_bank) {
  if (value < 0) return {kErrTypeMismatch, 0};
  if (value > kHighestPointer) return {kErrOverflow, 0};
  const auto stored = static_cast<std::uint32_t>(value);
  // Zero stays zero, and values above 32 MB are kept as given: with auto_bank 0x800000 becomes
  // 0x8800000, while 0x8800000 stays as it is.
  if (auto_bank && value != 0 && value <= kHighestBankedOffset)
    return {kErrNone, stored + kRomBase};
  return {kErrNone, stored};
}

std::uint32_t PointerToOffset(std::uint32_t pointer) {
  // For example, 0x09000010 gives 0x1000010, and 0x88000010 gives 0x10 because its top four bits
  // are dropped.
  return (pointer & 0x0FFFFFFF) - kRomBase;
}

}  // namespace korvex
