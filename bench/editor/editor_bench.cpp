// Runs on the offscreen platform with a real document window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/ivrel_highlighter.h"
#include "editor/live_checker.h"
#include "editor/live_checking.h"
#include "editor/problem_marks.h"
#include "ui_common/script_codec.h"

using korvex::FrmIvrelIDE;

namespace {

// A script of about `bytes` bytes, or of `lines` lines, in the usual mix.
QByteArray MakeScript(qsizetype bytes, int lines) {
  static const char* const kLines[] = {"#org @start",
                                       "lock",
                                       "faceplayer",
                                       "checkflag 0x200",
                                       "if 0x1 goto @done",
                                       "msgbox @hello 0x6 ' greet",
                                       "giveitem 0xD 0x1 0x0",
                                       "setflag 0x200",
                                       "release",
                                       "end",
                                       "= Hello there!\\nTake this Potion.",
                                       "applymovement 0xFF @move ; walk",
                                       "#raw 0x1 0x2 0x3"};
  QByteArray out;
  for (int i = 0; (bytes > 0 && out.size() < bytes) || i < lines; ++i) {
    out += kLines[i % std::size(kLines)];
    out += "\r\n";
  }
  return out;
}

QString WriteScript(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath("bench.ivc");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

void Load(FrmIvrelIDE& doc, const QString& path) {
  doc.Model()->SetFileIndex(korvex::ScriptDocument::kScriptSlot);
  doc.Model()->SetLoadedFile(path);
  doc.LoadFile();
}

void TypeKey(QWidget* target, QChar c) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

long ResidentBytes() {
  QFile statm("/proc/self/statm");
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

void BM_LoadFiveMegabyteScript(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = WriteScript(dir, MakeScript(5 * 1024 * 1024, 0));
  int lines = 0;
  for (auto _ : state) {
    // A fresh tab each time: building and dropping the window is not loading.
    state.PauseTiming();
    auto doc = std::make_unique<FrmIvrelIDE>();
    doc->resize(800, 600);
    doc->show();
    QApplication::processEvents();
    state.ResumeTiming();
    // Loaded, shown, and one key taken: what the user waits for.
    Load(*doc, path);
    QApplication::processEvents();
    TypeKey(doc->txtCode(), QChar(u'x'));
    QApplication::processEvents();
    state.PauseTiming();
    // The remaining lines go in and are coloured between events; how long that
    // runs on, in all.
    QElapsedTimer rest;
    rest.start();
    const auto* highlighter = doc->findChild<korvex::IvrelHighlighter*>();
    // The longest turn of the event loop meanwhile: what a keystroke may wait.
    qint64 longest_turn_ns = 0;
    while (doc->TextStillLoading() || highlighter->Pending()) {
      QElapsedTimer turn;
      turn.start();
      QApplication::processEvents();
      longest_turn_ns = std::max(longest_turn_ns, turn.nsecsElapsed());
    }
    state.counters["rest_ms"] = double(rest.elapsed());
    state.counters["longest_turn_ms"] = double(longest_turn_ns) / 1e6;
    if (doc->txtCode()->document()->toRawText() != doc->Model()->Text())
      state.SkipWithError("text differs");
    lines = doc->txtCode()->document()->blockCount();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
}
BENCHMARK(BM_LoadFiveMegabyteScript)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor the load stands on: the same text put into a bare Qt text box.
void BM_FiveMegabytesIntoABarePlainTextEdit(benchmark::State& state) {
  const korvex::DecodedScript script = korvex::DecodeScript(MakeScript(5 * 1024 * 1024, 0));
  for (auto _ : state) {
    state.PauseTiming();
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->resize(800, 600);
    edit->show();
    QApplication::processEvents();
    state.ResumeTiming();
    edit->setPlainText(script.text);
    QApplication::processEvents();
    state.PauseTiming();
    edit.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FiveMegabytesIntoABarePlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypeIntoHundredThousandLines(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = WriteScript(dir, MakeScript(0, 100'000));
  FrmIvrelIDE doc;
  doc.resize(800, 600);
  doc.show();
  Load(doc, path);
  doc.SetCaretPos(50'000, 3);
  doc.txtCode()->setFocus();
  QApplication::processEvents();
  int typed = 0;
  for (auto _ : state) {
    TypeKey(doc.txtCode(), QChar(u'a' + typed++ % 26));
    QApplication::processEvents();  // painting the change belongs to the keystroke
  }
  state.counters["states"] = doc.Model()->StackIndex();
}
BENCHMARK(BM_TypeIntoHundredThousandLines)->Unit(benchmark::kMillisecond)->Iterations(300);

// The same in a whole main window with live checking on (argument 1): the
// pause timer restarted on every key, the underlines of the last check riding
// along with the edits, and now and then a check of all 100,000 lines running
// on a worker thread while the keys come in. Argument 0, checking off, is the
// window's own cost beside it.
void BM_TypeIntoHundredThousandLinesLiveChecked(benchmark::State& state) {
  QTemporaryDir dir;
  QByteArray script = MakeScript(0, 100'000);
  script += "bogus 1\r\n";  // a problem to underline
  const QString path = WriteScript(dir, script);
  korvex::FrmMain window(dir.filePath("Settings.ini"));
  window.resize(1000, 700);
  window.show();
  window.Start(path);
  FrmIvrelIDE* doc = window.ActiveDocument();
  const bool live = state.range(0) != 0;
  korvex::LiveChecker* checker = window.LiveChecks()->CheckerOf(doc);
  QElapsedTimer first;
  first.start();
  while (checker->Running() || checker->tmrLiveCheck()->isActive() || checker->Problems().empty()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (first.elapsed() > 60'000) break;
  }
  state.counters["first_check_ms"] = double(first.elapsed());
  window.LiveChecks()->SetEnabled(live);
  doc->SetCaretPos(50'000, 3);
  doc->txtCode()->setFocus();
  QApplication::processEvents();
  int typed = 0;
  int checks = 0;
  for (auto _ : state) {
    if (live && typed % 25 == 0 && !checker->Running()) {
      checker->CheckNow();  // as after a pause: a check runs beside the typing
      ++checks;
    }
    TypeKey(doc->txtCode(), QChar(u'a' + typed++ % 26));
    QApplication::processEvents();
  }
  state.counters["checks_started"] = checks;
  state.counters["marks"] = window.LiveChecks()->MarksOf(doc)->Marks().size();
  doc->ReplaceText(QString());  // clean, so closing asks nothing
}
BENCHMARK(BM_TypeIntoHundredThousandLinesLiveChecked)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

void BM_HistoryOfHundredEditsOnFiveMegabytes(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = WriteScript(dir, MakeScript(5 * 1024 * 1024, 0));
  for (auto _ : state) {
    FrmIvrelIDE doc;
    doc.resize(800, 600);
    doc.show();
    Load(doc, path);
    QApplication::processEvents();
    const long before = ResidentBytes();
    const int lines = doc.txtCode()->document()->blockCount();
    for (int i = 0; i < 100; ++i) {
      doc.SetCaretPos(1 + (i * 7919) % lines, 2);  // edits spread over the whole text
      TypeKey(doc.txtCode(), QChar(u'x'));
    }
    QApplication::processEvents();
    state.counters["rss_growth_MB"] = double(ResidentBytes() - before) / (1024 * 1024);
    state.counters["history_deltas_KB"] = double(doc.Model()->History().DeltaBytes()) / 1024;
    state.counters["states"] = doc.Model()->MaxRedo();
  }
}
BENCHMARK(BM_HistoryOfHundredEditsOnFiveMegabytes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
