// A batch of 200 scripts into a 16 MB ROM through the Batch Compiler window, on
// the offscreen platform, with the log on. Goal: well under a minute. Each
// script that compiles writes the ROM anew and syncs it (a ROM is never left
// half-written), so wall time runs well above CPU time; the window shows
// progress and can be cancelled between scripts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <fstream>

#include "tools/batch_compiler/frm_batch_compiler.h"
#include "tools/compiler_output/frm_compiler_output.h"

namespace {

constexpr int kScripts = 200;

void BM_BatchOfTwoHundredScripts(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  {
    std::ofstream rom(root + "/rom.gba", std::ios::binary);
    std::string image(0x1000000, '\xFF');
    image.replace(0xAC, 4, "BPRE");
    rom << image;
  }
  std::ofstream(root + "/shared.ivh") << "#define GIFT 0x42\n";
  for (int i = 0; i < kScripts; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/s%03d.ivc", i);
    std::ofstream(root + name) << "#dynamic 0x800000\n#org @main\n#raw GIFT 0x1 0x2\nend\n";
  }
  korvex::CompilerState compiler_state;
  bool no_log = false;
  korvex::FrmCompilerOutput output(nullptr);
  korvex::BatchCompilerHost host;
  host.settings_path = dir.filePath(QStringLiteral("Settings.ini"));
  host.program_folder = dir.path();
  host.state = &compiler_state;
  host.log_shown = [&] { return !no_log; };
  host.set_log_shown = [&](bool shown) { no_log = !shown; };
  host.output = [&] { return &output; };
  korvex::FrmBatchCompiler window(std::move(host), nullptr);
  window.Open();
  window.SetRomPath(dir.filePath(QStringLiteral("rom.gba")));
  window.SetFolder(dir.path());
  for (int i = 0; i < window.lstScripts()->count(); ++i)
    window.lstScripts()->item(i)->setCheckState(Qt::Checked);
  window.lstHeaders()->item(0)->setCheckState(Qt::Checked);

  for (auto _ : state) {
    window.Compile();
    if (window.Compiled().size() != kScripts) state.SkipWithError("a script failed");
  }
  state.counters["scripts"] = kScripts;
}
BENCHMARK(BM_BatchOfTwoHundredScripts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
