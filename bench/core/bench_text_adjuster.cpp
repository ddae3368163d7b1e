// The Text Adjuster's wrap pass: a keystroke in a full box (it runs on every
// change), a 100,000-character paste, and wrapping with Convert as
// korvex-cli text wrap does it (items: characters of text).
#include <benchmark/benchmark.h>

#include <string>

#include "core/text_adjuster.h"

namespace {

// Returns exactly `size` characters. Here "\n" is a real line break, not a two-character escape as
// in script text.
std::u32string Dialogue(std::size_t size) {
  const std::u32string pieces[] = {U"Hello, ", U"[player]",  U"! The ",   U"[team]",
                                   U"leader ", U"waits at ", U"[Lv]5 ",   U"the gate.\n",
                                   U"\n",      U"[red_fr]",  U"Careful ", U"out there "};
  std::u32string text;
  // 5 and 12 share no factor, so every piece comes up once in each 12 steps.
  for (std::size_t i = 0; text.size() < size; ++i) text += pieces[(i * 5) % std::size(pieces)];
  // Cuts the overshoot of the last piece, which can leave a bracket code unfinished at the end.
  text.resize(size);
  return text;
}

void BM_KeystrokeInAFullBox(benchmark::State& state) {
  korvex::TextAdjuster adjuster;
  adjuster.TakeText(Dialogue(4000), 0);
  // Starts from the adjuster's own output, so the loop feeds back text that has already been
  // through a pass.
  std::u32string text = adjuster.Text();
  text.pop_back();
  const std::u32string typed = text + U"x";
  for (auto _ : state) {
    // Going back to the shorter text first makes each of the two calls differ from the one before
    // by a single last character.
    adjuster.TakeText(text, text.size());
    adjuster.TakeText(typed, typed.size());
    benchmark::DoNotOptimize(adjuster.Text().data());
  }
  // Two calls per iteration, hence the factor of 2.
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(typed.size()));
}
BENCHMARK(BM_KeystrokeInAFullBox);

void BM_HugePaste(benchmark::State& state) {
  const std::u32string paste = Dialogue(100000);
  for (auto _ : state) {
    // A new adjuster each time, so every paste goes into an empty one; making it is part of the
    // measured time.
    korvex::TextAdjuster adjuster;
    adjuster.SetCaretToEnd();
    adjuster.TakeText(paste, paste.size());
    benchmark::DoNotOptimize(adjuster.Text().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paste.size()));
}
BENCHMARK(BM_HugePaste);

void BM_WrapAndConvert(benchmark::State& state) {
  const std::u32string text = Dialogue(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(korvex::WrapAndConvert(text, 34).data());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrapAndConvert);

}  // namespace

BENCHMARK_MAIN();
