#pragma once

// Small ROM images built in code for the Gapscan tests: a header with a game
// code, data bytes that are neither 00 nor FF, and free runs where a test puts them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gapscan_test {

class RomBuilder {
 public:
  explicit RomBuilder(std::size_t size, std::string game_code = "BPRE") : bytes_(size) {
    // A busy pattern with no 00 or FF in it, like code and graphics.
    for (std::size_t i = 0; i < size; ++i) bytes_[i] = static_cast<std::uint8_t>(0x11 + i % 0xE0);
    for (std::size_t i = 0; i < game_code.size() && 0xAC + i < size; ++i) {
      bytes_[0xAC + i] = static_cast<std::uint8_t>(game_code[i]);
    }
  }

  RomBuilder& Run(std::size_t offset, std::size_t length, std::uint8_t filler = 0xFF) {
    for (std::size_t i = 0; i < length; ++i) bytes_.at(offset + i) = filler;
    return *this;
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A file in a folder of its own that is removed with the object.
class TempFile {
 public:
  TempFile() {
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("gapscan-test-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
               std::to_string(counter++));
    std::filesystem::create_directories(folder_);
    path_ = folder_ / "rom.gba";
  }
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string path_string() const { return path_.string(); }

  void Write(const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void Write(const RomBuilder& rom) const { Write(rom.bytes()); }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

}  // namespace gapscan_test
