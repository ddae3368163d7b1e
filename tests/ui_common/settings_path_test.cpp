// Where Settings.ini (and Notes.txt beside it) goes: beside a portable copy,
// in the user's XDG folder for an installed one, whoever runs it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "support/files.h"
#include "ui_common/settings.h"

using namespace korvex;

namespace {

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

}  // namespace

class SettingsPathTest : public QObject {
  Q_OBJECT

 private slots:
  void installedCopyUsesTheUserFolder_data() {
    QTest::addColumn<QString>("layout");  // what the program folder is
    QTest::addColumn<bool>("beside");
    QTest::newRow("portable copy") << QStringLiteral("portable") << true;
    QTest::newRow("build folder") << QStringLiteral("build") << true;
    QTest::newRow("installed layout") << QStringLiteral("installed") << false;
    QTest::newRow("system folder") << QStringLiteral("system") << false;
  }
  void installedCopyUsesTheUserFolder() {
    QFETCH(QString, layout);
    QFETCH(bool, beside);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));

    QString program = dir.filePath(QStringLiteral("prefix/bin"));
    QVERIFY(QDir().mkpath(program));
    WriteAll(program + QStringLiteral("/korvex"), "program");
    if (layout == QStringLiteral("portable")) WriteAll(program + QStringLiteral("/std.ivh"), "");
    if (layout == QStringLiteral("installed")) {
      QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("prefix/share/korvex"))));
      WriteAll(dir.filePath(QStringLiteral("prefix/share/korvex/std.ivh")), "");
    }
    // As root, /usr/bin is writable too; it must not be written anyway.
    if (layout == QStringLiteral("system")) program = QStringLiteral("/usr/bin");
    const QStringList before = Entries(program);

    const QString path = SettingsPathFor(program, QStringLiteral("korvex"));
    if (saved.isNull()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", saved);
    }
    QCOMPARE(path, beside ? program + QStringLiteral("/Settings.ini")
                          : config + QStringLiteral("/korvex/Settings.ini"));
    QCOMPARE(Entries(program), before);  // not even a probe file stays
    QCOMPARE(QFileInfo(config + QStringLiteral("/korvex")).isDir(), !beside);
  }
};

QTEST_GUILESS_MAIN(SettingsPathTest)
#include "settings_path_test.moc"
