#include "core/rom_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "core/command_database.h"
#include "core/error_numbers.h"
#include "core/game.h"

namespace korvex {

namespace {

constexpr std::uint32_t kGameCodeOffset = 0xAC;
constexpr std::uint32_t kRomBase = 0x08000000;
constexpr std::int64_t kHighestPointer = 0x9FFFFFF;
constexpr std::int64_t kHighestBankedOffset = 0x1FFFFFF;

namespace fs = std::filesystem;

std::string SystemReason() {
  return std::strerror(errno);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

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
  if (status.type() == fs::file_type::not_found) return fail(RomOpenError::kMissing);
  if (ec || status.type() != fs::file_type::regular) return fail(RomOpenError::kAccess);

  if (make_writable && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec) return fail(RomOpenError::kAccess);
  }

  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > std::numeric_limits<std::uint32_t>::max()) return fail(RomOpenError::kAccess);

  // Opening for writing as well tells at once whether Save() could succeed.
  std::ios::openmode mode = std::ios::binary | std::ios::in;
  if (make_writable) mode |= std::ios::out;
  std::fstream file(path, mode);
  if (!file) return fail(RomOpenError::kAccess);

  RomImage image;
  image.path_ = path;
  image.data_.resize(static_cast<std::size_t>(size));
  if (size > 0 &&
      !file.read(reinterpret_cast<char*>(image.data_.data()), static_cast<std::streamsize>(size))) {
    return fail(RomOpenError::kAccess);
  }
  image.length_ = static_cast<std::uint32_t>(size);
  return image;
}

RomImage RomImage::Scratch(std::uint32_t length) {
  RomImage image;
  image.length_ = length;
  return image;
}

RomImage RomImage::FromBytes(std::vector<std::uint8_t> bytes, std::string path) {
  RomImage image;
  image.length_ = static_cast<std::uint32_t>(
      std::min<std::size_t>(bytes.size(), std::numeric_limits<std::uint32_t>::max()));
  image.data_ = std::move(bytes);
  image.data_.resize(image.length_);
  image.path_ = std::move(path);
  return image;
}

void RomImage::SetLength(std::uint32_t length) {
  length_ = length;
  if (data_.size() > length) {
    data_.resize(length);
    // Changes past the new end can no longer reach the file.
    std::erase_if(dirty_, [length](const auto& range) { return range.first >= length; });
    for (auto& range : dirty_) range.second = std::min(range.second, length);
  }
}

std::uint8_t RomImage::ReadByte(std::uint32_t offset) const {
  return offset < data_.size() ? data_[offset] : 0;
}

std::uint16_t RomImage::ReadWord(std::uint32_t offset) const {
  return static_cast<std::uint16_t>(ReadByte(offset) | ReadByte(offset + 1) << 8);
}

std::uint32_t RomImage::ReadDword(std::uint32_t offset) const {
  return static_cast<std::uint32_t>(ReadWord(offset)) |
         static_cast<std::uint32_t>(ReadWord(offset + 2)) << 16;
}

std::vector<std::uint8_t> RomImage::Read(std::uint32_t offset, std::uint32_t count) const {
  std::vector<std::uint8_t> bytes(count, 0);
  if (offset < data_.size()) {
    const std::size_t available = std::min<std::size_t>(count, data_.size() - offset);
    std::copy_n(data_.begin() + offset, available, bytes.begin());
  }
  return bytes;
}

int RomImage::Write(std::span<const std::uint8_t> bytes) {
  const int result = WriteAt(position_, bytes);
  if (result == kErrNone) position_ += static_cast<std::uint32_t>(bytes.size());
  return result;
}

int RomImage::WriteAt(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return kErrNone;
  const std::uint64_t end = std::uint64_t{offset} + bytes.size();
  if (end > length_) return kErrOutsideRom;
  if (data_.size() < end) data_.resize(static_cast<std::size_t>(end), 0);
  std::copy(bytes.begin(), bytes.end(), data_.begin() + offset);
  MarkDirty(offset, static_cast<std::uint32_t>(end));
  return kErrNone;
}

int RomImage::Fill(std::uint32_t offset, std::uint32_t count, std::uint8_t value) {
  if (count == 0) return kErrNone;
  const std::uint64_t end = std::uint64_t{offset} + count;
  if (end > length_) return kErrOutsideRom;
  if (data_.size() < end) data_.resize(static_cast<std::size_t>(end), 0);
  std::fill_n(data_.begin() + offset, count, value);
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
  auto last = first;
  while (last != dirty_.end() && last->first <= end) {
    begin = std::min(begin, last->first);
    end = std::max(end, last->second);
    ++last;
  }
  first = dirty_.erase(first, last);
  dirty_.insert(first, {begin, end});
}

std::string RomImage::GameCode() const {
  std::string code(3, '\0');
  for (std::uint32_t i = 0; i < 3; ++i) code[i] = static_cast<char>(ReadByte(kGameCodeOffset + i));
  return code;
}

bool RomImage::Save(std::string* error) {
  if (path_.empty() || dirty_.empty()) return true;
  // Never create the file anew: in and out together open an existing file only.
  std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
  if (!file) {
    SetError(error, "Cannot open " + path_ + " for writing: " + SystemReason());
    return false;
  }
  for (const auto& [begin, end] : dirty_) {
    file.seekp(begin);
    file.write(reinterpret_cast<const char*>(data_.data() + begin),
               static_cast<std::streamsize>(end - begin));
    if (!file) {
      SetError(error, "Cannot write to " + path_ + ": " + SystemReason());
      return false;
    }
  }
  file.flush();
  if (!file) {
    SetError(error, "Cannot write to " + path_ + ": " + SystemReason());
    return false;
  }
  dirty_.clear();
  return true;
}

PointerResult FormPointer(std::int64_t value, bool auto_bank) {
  if (value < 0) return {kErrTypeMismatch, 0};
  if (value > kHighestPointer) return {kErrOverflow, 0};
  const auto stored = static_cast<std::uint32_t>(value);
  if (auto_bank && value != 0 && value <= kHighestBankedOffset)
    return {kErrNone, stored + kRomBase};
  return {kErrNone, stored};
}

std::uint32_t PointerToOffset(std::uint32_t pointer) {
  return (pointer & 0x0FFFFFFF) - kRomBase;
}

}  // namespace korvex
