// Compiler on arbitrary script text: never crashes or hangs, and a compile that
// fails leaves the ROM file byte-identical.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "fuzz/fuzz_support.h"

namespace {

using korvex::fuzz::Check;

constexpr std::size_t kRomSize = 0x40000;

std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// A small ROM: a header with a game code, a stretch of free space and some used
// bytes. Made once per process; rewritten from `image` after every successful
// compile so that each input starts from the same file.
class RomFile {
 public:
  RomFile() {
    char pattern[] = "/tmp/fuzz_compiler_XXXXXX";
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const RomFile rom;
  const std::string script(reinterpret_cast<const char*>(data), size);

  korvex::CompileRequest request;
  request.script_text = script;
  request.program_folder = KORVEX_RESOURCES_DIR;
  request.debug = true;
  korvex::CompilerState debug_state;
  const korvex::CompileResult debug = korvex::Compile(request, debug_state);
  Check(debug.success || !debug.message.empty());

  request.debug = false;
  request.rom_path = rom.Path();
  korvex::CompilerState state;
  const korvex::CompileResult real = korvex::Compile(request, state);
  if (real.success) {
    rom.Reset();
  } else {
    Check(!real.message.empty());
    Check(rom.Unchanged());
    Check(state.placed_blocks.empty());
  }
  return 0;
}
