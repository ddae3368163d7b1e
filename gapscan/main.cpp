// Gapscan: finds runs of free space in a GameBoy Advance ROM.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <string_view>

#include "search_window.h"

int main(int argc, char* argv[]) {
  // Answered before Qt starts, so that they need no display.
  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "--version") {
      std::printf("gapscan %s\n", GAPSCAN_VERSION);
      return 0;
    }
    if (option == "--help" || option == "-h") {
      std::printf(
          "Usage: gapscan\n"
          "Find runs of free space in a Game Boy Advance ROM image.\n"
          "The ROM is chosen in the window (File > Open ROM...); other arguments are ignored.\n"
          "\n"
          "  --help       print this help and exit\n"
          "  --version    print the version and exit\n");
      return 0;
    }
  }
  // Qt takes its own options (-platform and the like) from the command line;
  // Gapscan itself reads none: the ROM path Korvex passes along is ignored.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Gapscan"));
  QApplication::setApplicationVersion(QStringLiteral(GAPSCAN_VERSION));

  // GAPSCAN_LANG ("de", "fr", ... or a Windows language number) overrides the locale.
  const QByteArray forced = qgetenv("GAPSCAN_LANG");
  const QString code = forced.isEmpty() ? QLocale::system().name() : QString::fromLatin1(forced);
  const gapscan::Language language = gapscan::LanguageFromCode(code.toStdString());

  // Qt's own texts (the OK button, the file dialog) in the same language.
  QTranslator qt_texts;
  if (qt_texts.load(
          QStringLiteral("qtbase_") + QString::fromLatin1(gapscan::LanguageCode(language).data()),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }

  gapscan::SearchWindow window(language);
  window.show();
  return QApplication::exec();
}
