// Check mode on arbitrary script text: never crashes or hangs, places every
// problem on the script, leaves the ROM file as it was, and agrees with a compile
// of the same script into the same ROM: the compile fails exactly when the check
// finds an error, and then on a line the check names with the same code.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/check.h"
#include "compiler/compiler.h"
#include "fuzz/fuzz_support.h"

namespace {

using korvex::fuzz::Check;

constexpr std::size_t kRomSize = 0x40000;

std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small FireRed ROM with a stretch of free space, written once per process
// and again after each compile that changed it.
class RomFile {
 public:
  RomFile() {
    char pattern[] = "/tmp/fuzz_check_XXXXXX";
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
  int lines = 1;
  for (char c : script) lines += c == '\n' || c == '\r';

  korvex::CheckRequest request;
  request.script_text = script;
  request.program_folder = KORVEX_RESOURCES_DIR;
  for (const char* game : korvex::fuzz::kGames) {
    request.game = game;
    const korvex::CheckResult blank = korvex::Check(request);
    Check(blank.failure.empty());
  }

  request.game.clear();
  request.rom_path = rom.Path();
  const korvex::CheckResult checked = korvex::Check(request);
  Check(checked.failure.empty());
  Check(rom.Unchanged());
  bool any_error = false;
  for (const korvex::Problem& p : checked.problems) {
    Check(p.line >= 1 && p.line <= lines && p.column >= 1 && p.length >= 1);
    Check(!p.code.empty() && !p.message.empty());
    any_error = any_error || p.severity == korvex::Severity::kError;
  }

  korvex::CompileRequest compile;
  compile.script_text = script;
  compile.program_folder = KORVEX_RESOURCES_DIR;
  compile.rom_path = rom.Path();
  compile.log_enabled = false;
  korvex::CompilerState state;
  const korvex::CompileResult compiled = korvex::Compile(compile, state);
  if (compiled.success) rom.Reset();
  Check(compiled.success == !any_error);
  if (!compiled.success && compiled.failing_line > 0) {
    const std::string code =
        compiled.error_number != 0 ? "E" + std::to_string(compiled.error_number) : std::string();
    bool named = false;
    for (const korvex::Problem& p : checked.problems) {
      named = named || (p.line == compiled.failing_line && p.severity == korvex::Severity::kError &&
                        (code.empty() || p.code == code));
    }
    Check(named);
  }
  return 0;
}
