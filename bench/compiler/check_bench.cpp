// Checking a generated 10,000-line script, as the editor's live checking and the
// language server do on every pause in typing: on a blank image of the game's
// size, and against a 16 MiB ROM file. The goal is 50 ms at most.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "compiler/check.h"
#include "script_generator.h"
#include "support/rom_builder.h"

namespace {

using korvex::testing::RomBuilder;
using korvex::testing::TempDir;

void RunCheck(benchmark::State& state, const korvex::CheckRequest& request) {
  for (auto _ : state) {
    korvex::CheckResult result = korvex::Check(request);
    if (!result.failure.empty()) {
      state.SkipWithError(result.failure.c_str());
      break;
    }
    benchmark::DoNotOptimize(result.problems.data());
  }
  state.counters["lines"] = static_cast<double>(state.range(0));
}

korvex::CheckRequest Request(int lines) {
  korvex::CheckRequest request;
  request.script_text = GenerateScript(lines);
  request.program_folder = (std::filesystem::path(KORVEX_SOURCE_DIR) / "resources").string();
  return request;
}

void BM_CheckOnBlankImage(benchmark::State& state) {
  RunCheck(state, Request(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CheckOnBlankImage)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_CheckAgainstRom(benchmark::State& state) {
  TempDir dir;
  korvex::CheckRequest request = Request(static_cast<int>(state.range(0)));
  request.rom_path = RomBuilder(0x1000000, 0x00)
                         .Game("BPR")
                         .Fill(0x800000, 0x800000, 0xFF)
                         .WriteTo(dir / "bench.gba")
                         .string();
  RunCheck(state, request);
}
BENCHMARK(BM_CheckAgainstRom)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
