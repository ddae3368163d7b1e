// Replace All and Find Next on large documents, on the offscreen platform with
// real document windows. Goals: Replace All of 10,000 matches in a 100,000-line
// document well under a second, as one undo step; Find Next and counting of a
// one-character text on 5 MB without folding the text again for each step.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "tools/find_replace/find_replace_model.h"

using korvex::DocumentAccess;
using korvex::FindReplaceModel;
using korvex::FrmIvrelIDE;

namespace {

// `lines` lines; every `every`-th one holds "Potion" once.
QString MakeText(int lines, int every) {
  QString text;
  for (int i = 0; i < lines; ++i) {
    if (i) text += QChar(u'\u2029');
    text += i % every == 0 ? QStringLiteral("giveitem Potion 0x1 0x0")
                           : QStringLiteral("msgbox @hello 0x6 ' greet");
  }
  return text;
}

void BM_ReplaceAllTenThousandMatchesInHundredThousandLines(benchmark::State& state) {
  const QString text = MakeText(100000, 10);
  int steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<FrmIvrelIDE>();
    doc->ReplaceText(text);
    FindReplaceModel model;
    model.SetDocument(DocumentAccess(doc->Model(), doc->txtCode()));
    model.SetHooks(
        {.message = [](const QString&) {}, .let_ui_run = [] { QApplication::processEvents(); }});
    model.SetFindText(QStringLiteral("potion"));
    model.SetReplaceText(QStringLiteral("Super Potion"));
    state.ResumeTiming();
    model.ReplaceAll();
    state.PauseTiming();
    if (doc->Model()->Text().count(QStringLiteral("Super Potion")) != 10000)
      state.SkipWithError("wrong");
    steps = doc->Model()->StackIndex() - 1;
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["undo_steps"] = steps;
}
BENCHMARK(BM_ReplaceAllTenThousandMatchesInHundredThousandLines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_FindNextOneCharacterOnFiveMegabytes(benchmark::State& state) {
  QString text = MakeText(200000, 1000);  // about 5 MB
  auto doc = std::make_unique<FrmIvrelIDE>();
  doc->ReplaceText(text);
  FindReplaceModel model;
  model.SetDocument(DocumentAccess(doc->Model(), doc->txtCode()));
  model.SetHooks({.message = [](const QString&) {}});
  model.SetFindText(QStringLiteral("@"));
  model.Activated();
  for (auto _ : state) model.FindNext();
  state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_FindNextOneCharacterOnFiveMegabytes)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
