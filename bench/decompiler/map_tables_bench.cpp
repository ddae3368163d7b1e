// The map tables: listing every map of a 16 MB ROM, and "refs" over a 32 MB ROM
// (open, find the table, walk every map's scripts, scan every word) side by side
// with one plain read of the same file. The ROMs are synthetic: about the maps
// and events of a whole game, scripts that call a shared one, and the rest of
// the ROM noise with a pointer in every 16th word, as the games' data has.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>

#include "core/map_tables.h"
#include "decompiler/references.h"
#include "support/map_rom_builder.h"

namespace korvex {
namespace {

using testing::MapRomBuilder;
using testing::MapSpec;
using testing::Ptr;
using testing::RomBuilder;

constexpr std::uint32_t kBanks = 43;
constexpr std::uint32_t kMapsPerBank = 12;
constexpr std::uint32_t kShared = 0x100000;  // the script every event script calls
constexpr std::uint32_t kFirstSection = 0x58;  // FireRed's first named region section
constexpr std::uint32_t kSections = 109;

std::vector<std::uint8_t> MakeRom(std::uint32_t size) {
  RomBuilder rom(size, 0xFF);
  std::mt19937 random(7);
  for (std::uint32_t at = 0x200; at + 4 <= size; at += 4) {
    if (at % 64 == 0) {
      rom.Pointer(at, random() % size);
    } else {
      rom.Dword(at, static_cast<std::uint32_t>(random()) & 0x07FFFFFF);
    }
  }
  rom.Game("BPR");
  rom.Bytes(kShared, {0x6A, 0x6C, 0x02});  // lock, release, end
  std::uint32_t script = 0x200000;
  const auto next_script = [&] {
    const std::uint32_t at = script;
    rom.Bytes(at, {0x5A, 0x0F, 0x00}).Pointer(at + 3, at + 0x10);  // faceplayer, loadpointer
    rom.Bytes(at + 7, {0x04}).Pointer(at + 8, kShared).Bytes(at + 12, {0x02});  // call, end
    rom.Fill(at + 0x10, 0x10, 0xBB).Bytes(at + 0x1F, {0xFF});
    script += 0x20;
    return Ptr(at);
  };
  std::vector<std::vector<MapSpec>> banks(kBanks);
  std::uint32_t section = 0;
  for (auto& bank : banks) {
    for (std::uint32_t m = 0; m < kMapsPerBank; ++m) {
      MapSpec map;
      map.region_section = static_cast<std::uint8_t>(kFirstSection + section++ % kSections);
      map.map_scripts = {{.type = 3, .script = next_script(), .rows = {}},
                         {.type = 2,
                          .script = 0,
                          .rows = {{0x4050, 0, next_script()}, {0x4050, 1, next_script()}}}};
      for (std::int16_t i = 0; i < 8; ++i) {
        map.objects.push_back(
            {.local_id = std::uint8_t(i + 1), .x = i, .y = i, .script = next_script()});
      }
      for (std::int16_t i = 0; i < 3; ++i) {
        map.triggers.push_back(
            {.x = i, .y = 0, .var = 0x4001, .value = 0, .script = next_script()});
      }
      for (std::int16_t i = 0; i < 4; ++i) {
        map.signs.push_back({.x = 0, .y = i, .kind = 0, .script = next_script()});
      }
      map.warps = {{.x = 1, .y = 1, .warp = 0, .bank = 0, .map = 0}};
      bank.push_back(map);
    }
  }
  MapRomBuilder(rom, 0x300000).Place(banks, 0x3F0000);
  rom.Pointer(0x1000, 0x3F0000);
  // The region-map names, as many as the games name.
  std::vector<std::vector<std::uint8_t>> names;
  for (std::uint32_t i = 0; i < kSections; ++i) {
    names.push_back({0xCA, 0xC6, 0xBB, 0xBD, 0xBF, 0x00, static_cast<std::uint8_t>(0xA1 + i / 10),
                     static_cast<std::uint8_t>(0xA1 + i % 10)});  // "PLACE 00"
  }
  MapRomBuilder(rom, 0x3E8000).PlaceNames(true, names, 0x3E0000);
  rom.Pointer(0x1004, 0x3E0000);
  return rom.Build();
}

void BM_ListEveryMap16MB(benchmark::State& state) {
  const RomImage rom = RomImage::FromBytes(MakeRom(0x1000000));
  std::size_t events = 0, named = 0;
  for (auto _ : state) {
    const auto tables = maps::ReadMapTables(rom);
    events = 0;
    named = 0;
    for (const auto& map : tables->maps) {
      events += map.events.size();
      named += map.name.empty() ? 0 : 1;
    }
    benchmark::DoNotOptimize(events);
  }
  state.counters["named"] = static_cast<double>(named);
  state.counters["maps"] = kBanks * kMapsPerBank;
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ListEveryMap16MB)->Unit(benchmark::kMillisecond);

// The 32 MB file, written once and left in the page cache for both runs.
const std::string& RomFile32MB() {
  static const std::string path = [] {
    const std::string file = "/tmp/korvex-bench-maps-" + std::to_string(::getpid()) + ".gba";
    const auto bytes = MakeRom(0x2000000);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file;
  }();
  // Registered once the path is made, so that it runs before the path goes.
  static const int removal = std::atexit([] { std::remove(path.c_str()); });
  static_cast<void>(removal);
  return path;
}

void BM_ReadFileOnce32MB(benchmark::State& state) {
  const std::string& path = RomFile32MB();
  std::vector<char> buffer(0x2000000);
  for (auto _ : state) {
    std::ifstream file(path, std::ios::binary);
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_ReadFileOnce32MB)->Unit(benchmark::kMillisecond);

void BM_Refs32MB(benchmark::State& state) {
  const std::string& path = RomFile32MB();
  std::size_t found = 0;
  for (auto _ : state) {
    const auto rom = RomImage::Open(path, nullptr, /*make_writable=*/false);
    found = SearchReferences(*rom, kShared).references.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["references"] = static_cast<double>(found);
}
BENCHMARK(BM_Refs32MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvex

BENCHMARK_MAIN();
