/*
 * Tests the template window on folders of small files written byte by byte, covering the list, the
 * preview, insertion and the remembered folder. The window gets a settings file and a program
 * folder, both inside one temporary directory that init() partly clears before each test. The
 * tests therefore prepare files and settings first and build the window afterwards. The last test
 * leaves the window aside and runs each shipped template through the compiler.
 */
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "compiler/compiler.h"
#include "support/rom_builder.h"
#include "test_registry.h"
#include "tools/script_templates/frm_template.h"
#include "ui_common/script_codec.h"

namespace korvex {
namespace {

class ScriptTemplatesTest : public QObject {
  Q_OBJECT

 private:
  testing::TempDir dir_;
  QString Path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
  QString SettingsPath() const { return Path("Settings.ini"); }
  // Passed to the window as its program folder, the place it falls back to when no path is stored.
  QString Folder() const { return QString::fromStdString(dir_.Path().string()); }

  // Creates the folder if needed and stores the bytes unchanged, so line ends and encoding are
  // just what the test gives. A failed QVERIFY here returns from this helper only; the test is
  // marked as failed, but the caller carries on.
  void Write(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }

 private slots:
  // The temporary directory outlives a single test, so a stored LastPath or leftover templates
  // would otherwise leak into the next one. Removing something that is not there does no harm.
  void init() {
    QFile::remove(SettingsPath());
    QDir(Path("templates")).removeRecursively();
  }

  void theListHoldsTheFoldersTemplatesSortedWithAPreview() {
    const QString folder = Path("templates");
    // The quote and 253 x's make 254 characters, so the carriage return is the 255th and the line
    // feed the 256th. A cut at 255 thus falls inside the line break.
    const QByteArray long_text = "'" + QByteArray(253, 'x') + "\r\nend";
    Write(folder, QStringLiteral("b.ivt"), long_text);
    // The last byte, E9, is é in a single-byte Western code page and is not valid UTF-8 on its
    // own, so the preview check below also covers decoding.
    Write(folder, QStringLiteral("A.ivt"), "#org @start\r\nmsgbox @hi\r\n\xE9");
    Write(folder, QStringLiteral("D.IVT"), "'d");
    Write(folder, QStringLiteral("c.ivc"), "'not a template");
    Write(folder, QStringLiteral("notes.txt"), "x");
    // Stored before the window is built, so that it starts in this folder.
    IniFile(SettingsPath()).Write(QStringLiteral("Templates"), QStringLiteral("LastPath"), folder);

    FrmTemplate frm(SettingsPath(), Folder(), nullptr);
    frm.show();
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    auto* list = frm.findChild<QListWidget*>(QStringLiteral("lstTemplates"));
    auto* preview = frm.findChild<QPlainTextEdit*>(QStringLiteral("txtPreview"));
    auto* insert = frm.findChild<QPushButton*>(QStringLiteral("cmdInsert"));
    // The order ignores case: by character code, D.IVT would come before b.ivt. The upper-case
    // extension still counts as a template, while .ivc and .txt files are left out.
    QCOMPARE(Rows(list), (QStringList{"A.ivt", "b.ivt", "D.IVT"}));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->item(1)->toolTip(), QStringLiteral("b.ivt"));
    QCOMPARE(preview->toPlainText(), QStringLiteral("#org @start\nmsgbox @hi\n\u00E9"));
    QVERIFY(insert->isEnabled());

    // The preview shows the first 255 characters only, and no half line break.
    list->setCurrentRow(1);
    QCOMPARE(preview->toPlainText(), QLatin1Char('\'') + QString(253, u'x'));

    // Insert, or a double click, hands the whole template over as text box text.
    QSignalSpy insert_spy(&frm, &FrmTemplate::InsertRequested);
    QTest::mouseClick(insert, Qt::LeftButton);
    QCOMPARE(insert_spy.count(), 1);
    // The inserted text is read in full, beyond the preview's limit, and its CR LF pair arrives as
    // one kBlockSeparator.
    QCOMPARE(insert_spy.at(0).at(0).toString(), QLatin1Char('\'') + QString(253, u'x') +
                                                    QChar(kBlockSeparator) + QStringLiteral("end"));
    // The item's rectangle is in viewport coordinates, so the clicks go to the viewport and not to
    // the list widget.
    const QPoint third = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third);
    // The count rises by one over the click and the double click together, so selecting a row
    // alone inserts nothing.
    QCOMPARE(insert_spy.count(), 2);
    QCOMPARE(insert_spy.at(1).at(0).toString(), QStringLiteral("'d"));

    // F5 reads the folder again.
    Write(folder, QStringLiteral("0 first.ivt"), "'0");
    QTest::keyClick(&frm, Qt::Key_F5);
    QCOMPARE(Rows(list).value(0), QStringLiteral("0 first.ivt"));
  }

  void anEmptyFolderDisablesInsert() {
    QDir().mkpath(Path("templates"));
    FrmTemplate frm(SettingsPath(), Folder(), nullptr);
    frm.show();
    frm.ChooseFolder(Path("templates"));
    QCOMPARE(frm.findChild<QListWidget*>(QStringLiteral("lstTemplates"))->count(), 0);
    QVERIFY(!frm.findChild<QPushButton*>(QStringLiteral("cmdInsert"))->isEnabled());
    QVERIFY(frm.findChild<QPlainTextEdit*>(QStringLiteral("txtPreview"))->toPlainText().isEmpty());
    QSignalSpy insert_spy(&frm, &FrmTemplate::InsertRequested);
    // Called directly, past the disabled button, to show that the method itself sends nothing when
    // no template is selected.
    frm.InsertSelected();
    QCOMPARE(insert_spy.count(), 0);
  }

  void theFolderComesFromTheSettingsAndGoesBackOnClosing() {
    // Nothing stored: the program folder.
    {
      FrmTemplate frm(SettingsPath(), Folder(), nullptr);
      frm.show();
      QCOMPARE(frm.Model().Folder(), Folder());
      // The folder does not exist yet when it is chosen; it is made on the next line. Closing with
      // Escape must store this path in the settings.
      frm.ChooseFolder(Path("templates"));
      QDir().mkpath(Path("templates"));
      QTest::keyClick(&frm, Qt::Key_Escape);
      QVERIFY(!frm.isVisible());
    }
    QCOMPARE(
        IniFile(SettingsPath()).Read(QStringLiteral("Templates"), QStringLiteral("LastPath"), {}),
        Path("templates"));

    // A stored folder that no longer exists: the current folder.
    IniFile(SettingsPath())
        .Write(QStringLiteral("Templates"), QStringLiteral("LastPath"), Path("gone"));
    FrmTemplate frm(SettingsPath(), Folder(), nullptr);
    frm.show();
    // The fallback here is the process's current directory, unlike the program folder used when
    // nothing is stored.
    QCOMPARE(frm.Model().Folder(), QDir::currentPath());
  }

  void theShippedTemplatesCompile() {
    const QDir shipped(QStringLiteral(KORVEX_SOURCE_DIR "/resources/templates"));
    const QStringList names = shipped.entryList({QStringLiteral("*.ivt")}, QDir::Files);
    // Without this check, an empty or misplaced folder would let the loop pass without compiling
    // anything.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
      QFile file(shipped.filePath(name));
      QVERIFY(file.open(QIODevice::ReadOnly));
      // Created anew for each template, so nothing left in the state by one can help or hinder the
      // next.
      CompilerState state;
      CompileRequest request;
      request.debug = true;
      request.script_text = file.readAll().toStdString();
      request.program_folder = KORVEX_BIN_DIR;
      const CompileResult result = Compile(request, state);
      QVERIFY2(result.success,
               qPrintable(name + QStringLiteral(": ") + QString::fromStdString(result.message)));
      // Success alone is not enough: a template must also yield at least one label.
      QVERIFY2(!result.labels.empty(), qPrintable(name));
    }
  }
};

KORVEX_TOOLS_TEST(ScriptTemplatesTest, "script_templates")

}  // namespace
}  // namespace korvex

#include "script_templates_test.moc"
