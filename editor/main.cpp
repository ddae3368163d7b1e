#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "editor/command_line.h"
#include "editor/frm_main.h"
#include "editor/single_instance.h"
#include "ui_common/message_box.h"
#include "ui_common/settings.h"
#include "ui_common/string_table.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvex"));
  QApplication::setApplicationVersion(QStringLiteral(KORVEX_VERSION));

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
