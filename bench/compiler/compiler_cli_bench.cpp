// The whole korvex-cli compile process for a 50-line script into a 16 MiB ROM file.
#include <benchmark/benchmark.h>

#include <fstream>

#include "script_generator.h"
#include "support/rom_builder.h"
#include "support/run_program.h"

namespace {

using korvex::testing::RomBuilder;
using korvex::testing::TempDir;

// Each iteration runs the program again on the same ROM and script paths, so the cost of starting
// a process is part of the result.
void BM_CliCompile(benchmark::State& state) {
  TempDir dir;
  const std::string rom = RomBuilder(0x1000000, 0x00)
                              .Game("BPR")
                              .Fill(0x800000, 0x800000, 0xFF)
                              .WriteTo(dir / "bench.gba")
                              .string();
  const std::string script = (dir / "bench.ivc").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the first run reads it.
  std::ofstream(script, std::ios::binary) << GenerateScript(50);
  const std::string data = std::string(KORVEX_SOURCE_DIR) + "/resources";
  for (auto _ : state) {
    auto result =
        korvex::testing::RunProgram(KORVEX_CLI, {"compile", "--data-dir", data, rom, script});
    if (result.exit_code != 0) {
      state.SkipWithError(result.err.c_str());
      break;
    }
  }
}
// Wall time is needed here because the compile runs in another process, whose work does not show
// in this process's own CPU time.
BENCHMARK(BM_CliCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
