#pragma once

// The ROM file the compiler's fuzz targets compile into: a small FireRed image
// with a header, a stretch of free space and some used bytes, in a private
// folder. Made once per process; Reset() writes it anew after a compile that
// changed it, so that each input starts from the same file.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace korvex::fuzz {

inline constexpr std::size_t kRomSize = 0x40000;

inline std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

class RomFile {
 public:
  RomFile() {
    char pattern[] = "/tmp/fuzz_rom_XXXXXX";
    Check(mkdtemp(pattern) != nullptr);
    folder_ = pattern;
    path_ = folder_ / "fuzz.gba";
    image_.assign(kRomSize, '\xFF');
    const char code[] = "BPRE";
    for (int i = 0; i < 4; ++i) image_[0xAC + i] = code[i];
    for (std::size_t i = 0x100; i < 0x8000; ++i) image_[i] = static_cast<char>(i * 7);
    Reset();
  }
  ~RomFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void Reset() const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(image_.data(), static_cast<std::streamsize>(image_.size()));
    Check(out.good());
  }
  bool Unchanged() const { return ReadAll(path_) == image_; }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::vector<char> image_;
};

}  // namespace korvex::fuzz
