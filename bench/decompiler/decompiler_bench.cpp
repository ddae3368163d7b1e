// Decompiling a large region: 10,000 scripts reached one from the other, each with
// its own text, movement list and mart.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/rom_image.h"
#include "decompiler/decompiler.h"
#include "decompiler/script_walk.h"

namespace korvex {
namespace {

// Scripts fill 0x100000 to 0x175300 and their data 0x200000 to 0x29C400, so the two regions stay
// apart and inside the 0x400000-byte image. Raising the count or a size means checking these
// bounds again.
constexpr std::uint32_t kScripts = 10000;
constexpr std::uint32_t kScriptBase = 0x100000;
constexpr std::uint32_t kScriptSize = 0x30;
constexpr std::uint32_t kDataBase = 0x200000;
constexpr std::uint32_t kDataSize = 0x40;

// Builds the ROM bytes in memory. Put and Pointer write at the cursor at_ and move it on, so
// Script must set at_ before each separate piece. Nothing checks the cursor against the end of the
// image.
class Image {
 public:
  Image() : bytes_(0x400000, 0xFF) {
    const char code[] = "BPR";
    // 0xAC is where a GBA cartridge header keeps its game code.
    for (int i = 0; i < 3; ++i) bytes_[0xAC + i] = static_cast<std::uint8_t>(code[i]);
    for (std::uint32_t i = 0; i < kScripts; ++i) Script(i);
  }
  RomImage Rom() const { return RomImage::FromBytes(bytes_); }

 private:
  void Put(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) bytes_[at_++] = b;
  }
  void Pointer(std::uint32_t offset) {
    // Scripts hold addresses rather than file offsets, stored low byte first.
    const std::uint32_t pointer = OffsetToPointer(offset);
    Put({static_cast<std::uint8_t>(pointer), static_cast<std::uint8_t>(pointer >> 8),
         static_cast<std::uint8_t>(pointer >> 16), static_cast<std::uint8_t>(pointer >> 24)});
  }
  // Writes one script of at most 38 bytes into its 0x30-byte slot, then its data slot: text at 0,
  // movement list at 0x20, mart at 0x28. The 24 text bytes must stay below 0x20 or the movement
  // list would overwrite them.
  void Script(std::uint32_t i) {
    const std::uint32_t text = kDataBase + i * kDataSize;
    at_ = kScriptBase + i * kScriptSize;
    Put({0x6A, 0x5A, 0x0F, 0x00});  // lock, faceplayer, msgbox
    Pointer(text);
    // The first two bytes complete the msgbox begun above; applymovement itself starts at 0x4F.
    Put({0x09, 0x06, 0x4F, 0xFF, 0x00});  // applymovement
    Pointer(text + 0x20);
    Put({0x86});  // pokemart
    Pointer(text + 0x28);
    Put({0x44, static_cast<std::uint8_t>(i % 300), 0x00, 0x01, 0x00});  // additem
    Put({0x7D, 0x00, static_cast<std::uint8_t>(i % 250), 0x00});        // bufferpokemon
    // Script 0 calls 0x100030, and so on up to the last at 0x1752D0, which calls nothing and so
    // ends the chain.
    if (i + 1 < kScripts) {
      Put({0x04});  // call the next one
      Pointer(kScriptBase + (i + 1) * kScriptSize);
    }
    Put({0x6C, 0x02});  // release, end
    // "Hello there, trainer number" and a few digits.
    at_ = text;
    Put({0xC2,
         0xD9,
         0xE0,
         0xE0,
         0xE3,
         0x00,
         0xE8,
         0xDC,
         0xD9,
         0xE6,
         0xD9,
         0xB8,
         0x00,
         0xE8,
         0xE6,
         0xD5,
         0xDD,
         0xE2,
         0xD9,
         0xE6,
         0xFE,
         0xA1,
         static_cast<std::uint8_t>(0xA1 + i % 10),
         0xFF});
    at_ = text + 0x20;
    Put({0x10, 0x11, 0x12, 0x13, 0xFE});
    at_ = text + 0x28;
    // Two item numbers and a closing zero, each two bytes. Adding 1 keeps the first item from
    // being zero, which would end the list at once.
    Put({static_cast<std::uint8_t>(1 + i % 200), 0x00, 0x0D, 0x00, 0x00, 0x00});
  }

  std::vector<std::uint8_t> bytes_;
  std::uint32_t at_ = 0;
};

// Built once and shared by all the benchmarks here.
const Image& SharedImage() {
  static const Image image;
  return image;
}

void BM_Decompile(benchmark::State& state) {
  const RomImage rom = SharedImage().Rom();
  DecompileRequest request;
  request.offset = kScriptBase;
  request.options.mode = static_cast<DecompileMode>(state.range(0));
  request.program_folder = std::string(KORVEX_SOURCE_DIR) + "/resources";
  std::size_t size = 0;
  for (auto _ : state) {
    // A new state per iteration, so no run starts with what an earlier one left behind.
    DecompilerState decompiler_state;
    const DecompileResult result = Decompile(rom, request, decompiler_state);
    size = result.text.size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["text_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Decompile)
    ->ArgName("mode")
    ->Arg(static_cast<int>(DecompileMode::kNormal))
    ->Arg(static_cast<int>(DecompileMode::kEnhanced))
    ->Unit(benchmark::kMillisecond);

// Follows the same chain from the first script, with refactoring switched on.
void BM_Refactored(benchmark::State& state) {
  const RomImage rom = SharedImage().Rom();
  DecompileRequest request;
  request.offset = kScriptBase;
  request.options.refactoring = true;
  request.options.dynamic_offset = "800000";
  for (auto _ : state) {
    DecompilerState decompiler_state;
    benchmark::DoNotOptimize(Decompile(rom, request, decompiler_state).text.size());
  }
}
BENCHMARK(BM_Refactored)->Unit(benchmark::kMillisecond);

void BM_MeasureFootprint(benchmark::State& state) {
  const RomImage rom = SharedImage().Rom();
  for (auto _ : state) {
    benchmark::DoNotOptimize(MeasureFootprint(rom, kScriptBase).size());
  }
}
BENCHMARK(BM_MeasureFootprint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvex

BENCHMARK_MAIN();
