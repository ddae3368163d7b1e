#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/version.h"
#include "editor/command_line.h"
#include "editor/frm_main.h"
#include "editor/single_instance.h"
#include "ui_common/message_box.h"
#include "ui_common/settings.h"
#include "ui_common/string_table.h"

namespace {

// --help and --version are answered before Qt starts, so that they work
// without a display (packagers and scripts ask them on headless machines).
// Anything else is the program's own command line, where an argument without
// a "." is ignored anyway.
bool AnswerInfoOption(int argc, char* argv[]) {
  if (argc != 2) return false;
  const char* option = argv[1];
  if (std::strcmp(option, "--version") == 0) {
    std::printf("korvex %s\n", korvex::kVersion);
    return true;
  }
  if (std::strcmp(option, "--help") != 0 && std::strcmp(option, "-h") != 0) return false;
  std::printf(
      "Usage: korvex [SCRIPT | ROM [OFFSET]]\n"
      "Edit, compile and decompile the event scripts of the Game Boy Advance Pokemon games.\n"
      "\n"
      "  SCRIPT       open a script file (.ivc, .ivh, .ivt) in a new tab\n"
      "  ROM          open a ROM image (.gba) in a new tab\n"
      "  ROM OFFSET   and decompile the script at the hexadecimal OFFSET\n"
      "  --help       print this help and exit\n"
      "  --version    print the version and exit\n"
      "\n"
      "A running Korvex of the same user takes the command line and opens it.\n"
      "Qt's own options (-platform, -style, ...) are accepted as well.\n"
      "The command-line compiler and decompiler is korvex-cli; see korvex-cli --help.\n");
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (AnswerInfoOption(argc, argv)) return 0;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvex"));
  QApplication::setApplicationVersion(QString::fromLatin1(korvex::kVersion));

  // The command line is one text: a script path, or a ROM path and an offset.
  QStringList args = QApplication::arguments();
  args.removeFirst();
  const QString command_line = args.join(u' ');

  // A later start hands its command line (normalised against its own folder)
  // to the running instance and ends, saving nothing.
  korvex::SingleInstance instance;
  const QString handed =
      korvex::NormalizeCommandLine(command_line, QDir::currentPath()).value_or(command_line);
  if (instance.HandOverOrListen(handed)) return 0;

  // Qt's own dialogs (files, fonts, colours, buttons) in the language of our
  // texts, which KORVEX_LANG may set apart from the system's.
  const int language = korvex::StringTable::Instance().Language();
  QTranslator qt_texts;
  if (qt_texts.load(QStringLiteral("qtbase_") + korvex::StringTable::QtLanguageName(language),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(&qt_texts);
  }

  korvex::FrmMain window(korvex::DefaultSettingsPath());
  QObject::connect(&instance, &korvex::SingleInstance::CommandLineReceived, &window,
                   [&window](const QString& text) {
                     window.ProcessCommandLine(text);
                     window.BringToFront();
                   });
  window.show();
  window.Start(command_line);
  return app.exec();
}
