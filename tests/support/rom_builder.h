#pragma once

// Builds small ROM images for tests: a cartridge header with a game code and
// language byte, and bytes, pointers and texts at chosen offsets. Header-only so
// every test program can use it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/rom_image.h"

namespace korvex::testing {

class RomBuilder {
 public:
  // An image of `size` bytes, all `fill` (0xFF, unused ROM space, by default).
  explicit RomBuilder(std::size_t size = 0x10000, std::uint8_t fill = 0xFF) : bytes_(size, fill) {}

  // The three-character game code at 0xAC and the language byte at 0xAF
  // ("BPR", 'E'; "AXV", 'J' ...).
  RomBuilder& Game(std::string_view code, char language = 'E') {
    for (std::size_t i = 0; i < 3; ++i) {
      At(0xAC + i) = i < code.size() ? static_cast<std::uint8_t>(code[i]) : 0;
    }
    At(0xAF) = static_cast<std::uint8_t>(language);
    return *this;
  }

  // The header's fixed byte 0x96 at 0xB2 and its check value at 0xBD, so the
  // image passes for a cartridge where the header is checked. After Game().
  RomBuilder& CartridgeHeader() {
    At(0xB2) = 0x96;
    std::uint8_t sum = 0;
    for (std::size_t i = 0xA0; i < 0xBD; ++i) sum += At(i);
    At(0xBD) = static_cast<std::uint8_t>(0x100 - ((sum + 0x19) & 0xFF));
    return *this;
  }

  RomBuilder& Bytes(std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
    return Bytes(offset, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
  }
  RomBuilder& Bytes(std::size_t offset, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) At(offset + i) = bytes[i];
    return *this;
  }
  RomBuilder& Fill(std::size_t offset, std::size_t count, std::uint8_t value) {
    for (std::size_t i = 0; i < count; ++i) At(offset + i) = value;
    return *this;
  }
  RomBuilder& Word(std::size_t offset, std::uint16_t value) {
    At(offset) = static_cast<std::uint8_t>(value);
    At(offset + 1) = static_cast<std::uint8_t>(value >> 8);
    return *this;
  }
  RomBuilder& Dword(std::size_t offset, std::uint32_t value) {
    Word(offset, static_cast<std::uint16_t>(value));
    return Word(offset + 2, static_cast<std::uint16_t>(value >> 16));
  }
  // A ROM pointer to a file offset, little-endian.
  RomBuilder& Pointer(std::size_t offset, std::uint32_t target) {
    return Dword(offset, OffsetToPointer(target));
  }

  const std::vector<std::uint8_t>& Build() const { return bytes_; }

  // Writes the image to a file and returns its path.
  std::filesystem::path WriteTo(const std::filesystem::path& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes_.data()),
               static_cast<std::streamsize>(bytes_.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
    return path;
  }

 private:
  std::uint8_t& At(std::size_t offset) {
    if (offset >= bytes_.size()) throw std::out_of_range("RomBuilder: offset past the image");
    return bytes_[offset];
  }

  std::vector<std::uint8_t> bytes_;
};

// A private folder under the system's temporary folder, removed with everything in
// it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = base / ("korvex-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot create a temporary folder");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace korvex::testing
