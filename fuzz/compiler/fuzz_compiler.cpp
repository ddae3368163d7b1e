// Compiler on arbitrary script text: never crashes or hangs, and a compile that
// fails leaves the ROM file byte-identical.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compiler/compiler.h"
#include "fuzz/fuzz_rom_file.h"
#include "fuzz/fuzz_support.h"

using korvex::fuzz::Check;
using korvex::fuzz::RomFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const RomFile rom;
  const std::string script(reinterpret_cast<const char*>(data), size);

  korvex::CompileRequest request;
  request.script_text = script;
  request.program_folder = KORVEX_RESOURCES_DIR;
  request.debug = true;
  // Each compile gets its own state, so the placed_blocks checked below can come only from the
  // second one.
  korvex::CompilerState debug_state;
  const korvex::CompileResult debug = korvex::Compile(request, debug_state);
  Check(debug.success || !debug.message.empty());

  request.debug = false;
  request.rom_path = rom.Path();
  korvex::CompilerState state;
  const korvex::CompileResult real = korvex::Compile(request, state);
  if (real.success) {
    // A successful compile may have changed the file, and rom outlives this call, so the next
    // input needs the image written anew. The failure branch needs no reset, since Unchanged() has
    // just compared the file with that image.
    rom.Reset();
  } else {
    Check(!real.message.empty());
    Check(rom.Unchanged());
    Check(state.placed_blocks.empty());
  }
  return 0;
}
