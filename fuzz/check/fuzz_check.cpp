// Check mode on arbitrary script text: never crashes or hangs, places every
// problem on the script, leaves the ROM file as it was, and agrees with a compile
// of the same script into the same ROM: the compile fails exactly when the check
// finds an error, and then on a line the check names with the same code.
#include <cstdint>
#include <iterator>
#include <string>

#include "compiler/check.h"
#include "compiler/compiler.h"
#include "fuzz/fuzz_rom_file.h"
#include "fuzz/fuzz_support.h"

using korvex::fuzz::Check;
using korvex::fuzz::RomFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const RomFile rom;
  const std::string script(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : script) lines += c == '\n' || c == '\r';

  korvex::CheckRequest request;
  request.script_text = script;
  request.program_folder = KORVEX_RESOURCES_DIR;
  // The first byte picks the game of the blank image.
  request.game = korvex::fuzz::kGames[size == 0 ? 0 : data[0] % std::size(korvex::fuzz::kGames)];
  Check(korvex::Check(request).failure.empty());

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
