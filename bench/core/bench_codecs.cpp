// Throughput of the game text and braille codecs on about a megabyte of text
// (items: characters of text, bytes: bytes of game text).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/text_codec.h"

namespace {

// A lower bound: the builders append whole pieces until they reach it, so the text may run
// slightly over 1,048,576 characters.
constexpr std::size_t kTextSize = 1 << 20;

// Dialogue as scripts hold it: words, escapes, bracket codes and names, colours.
const std::u32string& Dialogue() {
  // Built on the first call and then shared, so callers that fetch it before their loop keep the
  // building out of the timing.
  static const std::u32string text = [] {
    const std::u32string pieces[] = {U"Hello, ",
                                     U"[player]",
                                     U"! ",
                                     U"Welcome to the world of ",
                                     U"[PK][MN]",
                                     U".\\n",
                                     U"I'm ",
                                     U"[rival]",
                                     U"'s grandpa.\\p",
                                     U"[red_fr]",
                                     U"Careful",
                                     U"[black_fr]",
                                     U" out there",
                                     U"\\l",
                                     U"Lv. [Lv]5 ",
                                     U"Pokédex ",
                                     U"\\hF8\\h02",
                                     U"Œuvre œuf ",
                                     U"[small]tiny[west] ",
                                     U"¿Qué? ¡Sí! "};
    std::u32string t;
    // The step of 7 shares no factor with the 20 pieces, so the order is mixed (0, 7, 14, 1, 8,
    // ...) yet each piece appears once in every 20 steps. Adding pieces whole keeps escapes and
    // bracket codes intact.
    for (std::size_t i = 0; t.size() < kTextSize; ++i) t += pieces[(i * 7) % std::size(pieces)];
    return t;
  }();
  return text;
}

const std::vector<std::uint8_t>& EncodedDialogue() {
  static const std::vector<std::uint8_t> bytes = [] {
    const std::u32string& text = Dialogue();
    // The count is taken without the closing \x, so one more byte is reserved for what that marker
    // adds.
    std::vector<std::uint8_t> buffer(korvex::CountText(text) + 1, 0);
    korvex::EncodeText(text + U"\\x", buffer);
    return buffer;
  }();
  return bytes;
}

void BM_CountText(benchmark::State& state) {
  const std::u32string& text = Dialogue();
  for (auto _ : state) benchmark::DoNotOptimize(korvex::CountText(text));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Text and buffer are prepared once, and every pass overwrites the same buffer, so no allocation
// for either is timed here. The buffer has to be sized as in EncodedDialogue, with one byte beyond
// the count.
void BM_EncodeText(benchmark::State& state) {
  const std::u32string text = Dialogue() + U"\\x";
  std::vector<std::uint8_t> buffer(korvex::CountText(Dialogue()) + 1, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(korvex::EncodeText(text, buffer));
    // Makes the compiler treat the bytes written to the buffer as used, since only the return
    // value is consumed above.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The encoded input is made before the loop, so a first call that has to build and encode the
// dialogue does not affect the timing.
void BM_DecodeText(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = EncodedDialogue();
  for (auto _ : state) benchmark::DoNotOptimize(korvex::DecodeText(bytes, false, "BPR"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_EncodeBraille(benchmark::State& state) {
  // The sentence and its \N are 40 characters, so 26,215 copies give 1,048,600 characters.
  std::u32string text;
  while (text.size() < kTextSize) text += U"THE DOOR OPENS, AND A CAVE LIES AHEAD.\\N";
  const std::u32string marked = text + U"\\X";
  std::vector<std::uint8_t> buffer(korvex::CountBraille(text) + 1, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(korvex::EncodeBraille(marked, buffer));
    benchmark::ClobberMemory();
  }
  // Counts the unmarked text, so the two characters of the closing \X are left out.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_CountText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBraille)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
