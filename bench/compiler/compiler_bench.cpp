// A large generated script compiled into a 16 MiB ROM file, and the same at twice
// the lines for the linearity check.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "compiler/compiler.h"
#include "script_generator.h"
#include "support/rom_builder.h"

namespace {

using korvex::testing::RomBuilder;
using korvex::testing::TempDir;

// The ROM file, script and request are made before the loop, so none of that setup is timed. The
// argument is the line count asked for; if the cost is linear, 200000 takes about twice as long as
// 100000.
void BM_CompileGeneratedScript(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TempDir dir;
  // The upper half, 0x800000 to 0x1000000, is filled with 0xFF and starts at the offset that the
  // generated script gives in its #dynamic line.
  const auto rom = RomBuilder(0x1000000, 0x00)
                       .Game("BPR")
                       .Fill(0x800000, 0x800000, 0xFF)
                       .WriteTo(dir / "bench.gba");
  korvex::CompileRequest request;
  request.rom_path = rom.string();
  request.script_text = GenerateScript(lines);
  request.program_folder = (std::filesystem::path(KORVEX_SOURCE_DIR) / "resources").string();
  // Made once outside the loop, so every iteration passes the same state object to Compile.
  korvex::CompilerState compiler_state;
  for (auto _ : state) {
    korvex::CompileResult result = korvex::Compile(request, compiler_state);
    if (!result.success) {
      state.SkipWithError(result.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(result.log.data());
  }
  state.counters["lines"] = lines;
}
BENCHMARK(BM_CompileGeneratedScript)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
