/*
 * Builds one tool window chosen by name, fills it with sample data and runs the event loop until
 * it ends. Most branches only set a pointer and share the show-and-run step at the end. The hex
 * viewer, ROM resizer and batch compiler have an Open() call of their own, so those branches run
 * the loop themselves and return early. The result is the event loop's exit code, or 1 if the
 * sample ROM cannot be opened for writing and 2 for an unknown name.
 */
#include "show_windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "tools/about/frm_about.h"
#include "tools/associate/frm_associate.h"
#include "tools/auto_save/frm_auto_save.h"
#include "tools/batch_compiler/frm_batch_compiler.h"
#include "tools/command_help/frm_help.h"
#include "tools/compiler_output/frm_compiler_output.h"
#include "tools/decompile_options/frm_decompile_options.h"
#include "tools/find_replace/frm_find.h"
#include "tools/goto_line/frm_goto.h"
#include "tools/hex_viewer/frm_hex_viewer.h"
#include "tools/live_update/frm_update.h"
#include "tools/rom_resizer/frm_rom_resizer.h"
#include "tools/script_templates/frm_template.h"
#include "tools/text_adjuster/frm_text_adjuster.h"

namespace korvex::testing {

// Opens one window with a little sample content, for looking at it under a
// real display: tools_tests --show <about|auto_save|compiler_output|hex_viewer|live_update|...>.
int ShowWindow(const QString& name) {
  // A scratch file in the temporary directory, shared by the windows that take settings. Values
  // they save can show up again in a later run, but they stay apart from the program's own
  // settings.
  const QString settings = QDir::temp().filePath(QStringLiteral("korvex-show-Settings.ini"));
  QWidget* window = nullptr;
  if (name == QLatin1String("compiler_output")) {
    auto* frm = new FrmCompilerOutput(nullptr);
    CompileResult result;
    result.success = true;
    result.log =
        "Korvex v0.1.0\r\n-------------------------------------\r\n12-16-2026 11:20:00\r\n"
        "-------------------------------------\r\nOpening output: /home/user/rom.gba...\r\n"
        "Processing input script...\r\n4 - #ORG\r\n > lOffset = 0x800000\r\n5 - LOCK\r\n";
    // The sample blocks follow one another without gaps: 0x800000 plus 12 is 0x80000C, and 20 more
    // is 0x800020.
    result.labels = {{"@talk", 0x800000, 12}, {"@text", 0x80000C, 20}, {"@after", 0x800020, 8}};
    frm->ShowCompileResult(result, {});
    window = frm;
  } else if (name == QLatin1String("decompile_options")) {
    window = new FrmDecompileOptions(settings, 0x1000000, nullptr);
  } else if (name == QLatin1String("about")) {
    window = new FrmAbout(nullptr);
  } else if (name == QLatin1String("script_templates")) {
    window = new FrmTemplate(settings, QCoreApplication::applicationDirPath(), nullptr);
  } else if (name == QLatin1String("associate")) {
    // Only reads the registration: Apply is left to the person looking.
    window = new FrmAssociate(AssociationPlaces::FromEnvironment(), nullptr);
  } else if (name == QLatin1String("auto_save")) {
    window = new FrmAutoSave(settings, nullptr);
  } else if (name == QLatin1String("command_help")) {
    auto* frm = new FrmHelp(nullptr);
    // Takes a whole script line, arguments included, in place of a bare command name.
    frm->OpenForLine(QStringLiteral("givepokemon 0x19 5 0x0"));
    window = frm;
  } else if (name == QLatin1String("hex_viewer") || name == QLatin1String("rom_resizer")) {
    // A small ROM with some text in it, beside the settings.
    const QString rom = QDir::temp().filePath(QStringLiteral("korvex-show.gba"));
    QFile file(rom);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    QByteArray bytes(0x1000, '\0');
    // Each product is cut to its low byte, so index 37 gives 259, stored as 03. As 7 is odd, every
    // run of 256 bytes holds each value once, which gives the viewer a varied pattern.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    file.write(bytes);
    // Closing flushes the buffered bytes, so the window finds the complete file when it reads the
    // path.
    file.close();
    if (name == QLatin1String("hex_viewer")) {
      // The callback holds its own copy of the path and so does not depend on the local variable.
      auto* frm = new FrmHexViewer(
          settings, [rom] { return rom; }, nullptr);
      // Opens at the start of the file. Returning from here skips the shared show() at the end.
      frm->Open(QStringLiteral("000000"));
      return QApplication::exec();
    }
    auto* frm = new FrmRomResizer([rom] { return rom; }, nullptr);
    frm->Open();
    return QApplication::exec();
  } else if (name == QLatin1String("batch_compiler")) {
    // The program's own folder: its scripts and standard headers, if any.
    BatchCompilerHost host;
    // Both paths must be set before the host is moved into the window.
    host.settings_path = settings;
    host.program_folder = QCoreApplication::applicationDirPath();
    auto* frm = new FrmBatchCompiler(std::move(host), nullptr);
    frm->Open();
    return QApplication::exec();
  } else if (name == QLatin1String("find_replace")) {
    window = new FrmFind(nullptr);
  } else if (name == QLatin1String("goto_line")) {
    window = new FrmGoto(nullptr);
  } else if (name == QLatin1String("text_adjuster")) {
    auto* frm = new FrmTextAdjuster(settings, nullptr);
    // The sample mixes bracketed codes, a sentence long enough to need wrapping and an empty line
    // between paragraphs.
    frm->LoadText(
        QStringLiteral("Hello [player]! The [team]leader waits for you at the gate.\n\nBye!"));
    window = frm;
  } else if (name == QLatin1String("live_update")) {
    // The server's address from KORVEX_SHOW_UPDATE_URL (say, a local test
    // server); updates land in a scratch program folder, never this one.
    const QString program = QDir::temp().filePath(QStringLiteral("korvex-show-program"));
    QDir().mkpath(program);
    UpdateTarget target = UpdateTarget::ThisProgram(qEnvironmentVariable("KORVEX_SHOW_UPDATE_URL"),
                                                    QByteArray(32, '\0'));
    // Replaces the folder that ThisProgram() filled in. This has to come before the target is
    // moved into the window.
    target.program_folder = program;
    window = new FrmUpdate(std::move(target), nullptr);
  } else {
    // Leaves before the shared step below, which would otherwise use a null window pointer.
    return 2;
  }
  window->show();
  return QApplication::exec();
}

}  // namespace korvex::testing
