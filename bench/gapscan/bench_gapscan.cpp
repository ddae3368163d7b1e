// Search and Find next over a full-size ROM whose only free run sits at its
// end, against reading the file once: the search should cost little more
// than the read it starts with. Each benchmark keeps its read buffer between
// iterations, as the window does between searches of one ROM.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "free_space_search.h"

namespace {

constexpr std::size_t kRomSize = 32 * 1024 * 1024;
constexpr std::size_t kFreeRun = 4096;
constexpr std::size_t kNeededBytes = 64;

// Random bytes, as compressed graphics and code look, with single filler
// bytes scattered through them but no run of 2 x 64; the free run closes the file.
const std::filesystem::path& RomFile() {
  static const std::filesystem::path path = [] {
    std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_gapscan_rom.gba";
    std::vector<std::uint8_t> bytes(kRomSize);
    std::mt19937_64 random(2026);
    for (std::size_t i = 0; i < kRomSize; i += 8) {
      const std::uint64_t word = random();
      for (std::size_t b = 0; b < 8; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    for (std::size_t i = 0; i + 1 < kRomSize; ++i) {
      if (bytes[i] == 0xFF && bytes[i + 1] == 0xFF) bytes[i + 1] = 0x5A;
    }
    std::fill(bytes.end() - kFreeRun, bytes.end(), 0xFF);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(kRomSize));
    return file;
  }();
  return path;
}

void BM_ReadFile(benchmark::State& state) {
  const auto& path = RomFile();
  std::vector<std::uint8_t> buffer;
  for (auto _ : state) {
    gapscan::ReadWholeFile(path, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRomSize));
}

void BM_Search(benchmark::State& state) {
  const auto& path = RomFile();
  std::vector<std::uint8_t> buffer;
  for (auto _ : state) {
    const auto result = gapscan::SearchFile(path, 0xFF, 2 * kNeededBytes, 0, buffer);
    if (result.offset != kRomSize - kFreeRun) state.SkipWithError("wrong offset");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRomSize));
}

void BM_FindNext(benchmark::State& state) {
  const auto& path = RomFile();
  const std::size_t last_found = kRomSize - kFreeRun;
  std::vector<std::uint8_t> buffer;
  for (auto _ : state) {
    const auto result = gapscan::SearchFile(path, 0xFF, 2 * kNeededBytes, last_found + 1, buffer);
    if (result.offset != last_found + 1) state.SkipWithError("wrong offset");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRomSize));
}

// The scan alone over data already in memory, for the smallest and a large run.
void BM_ScanInMemory(benchmark::State& state) {
  std::vector<std::uint8_t> buffer;
  gapscan::ReadWholeFile(RomFile(), buffer);
  const auto run_length = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(gapscan::FindFreeRun(buffer, 0xFF, run_length, 0));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRomSize));
}

BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanInMemory)->Arg(2)->Arg(128)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
