/*
 * Exercises the auto-save options dialog and the timer that saves documents in the background,
 * using real widgets and real files in a temporary folder. The dialog tests type, click and
 * scroll, then compare the widgets, the emitted choice and the settings file. The timer tests make
 * dirty documents with OpenDirty and let a callback decide which one the timer sees. The temporary
 * folder is shared by the whole run, so init removes the settings file to give each test the
 * dialog's defaults.
 */
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "editor/auto_save_timer.h"
#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "support/rom_builder.h"
#include "test_registry.h"
#include "tools/auto_save/frm_auto_save.h"

namespace korvex {
namespace {

class AutoSaveTest : public QObject {
  Q_OBJECT

 private:
  testing::TempDir dir_;
  QString Path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
  QString SettingsPath() const { return Path("Settings.ini"); }

  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // A document with its script slot (or its ROM slot) on a file, made dirty
  // by typing.
  static void OpenDirty(FrmIvrelIDE& doc, const QString& path, int slot) {
    // LoadFile takes no path, so the slot's path and the active slot have to be on the model
    // before it is called.
    doc.Model()->SetSlotPath(slot, path);
    doc.Model()->SetFileIndex(slot);
    // QVERIFY returns only from this helper when it fails; the calling test carries on with the
    // failure recorded.
    if (slot == ScriptDocument::kScriptSlot) QVERIFY(doc.LoadFile());
    doc.show();
    // The cursor is still at the start of the text, so the "x" lands in front of it: a file
    // holding 'old becomes x'old.
    QTest::keyClicks(doc.txtCode(), "x");
    QVERIFY(doc.Model()->IsDirty());
  }

 private slots:
  void init() { QFile::remove(SettingsPath()); }

  void theNumberBoxAndTheScrollBarFollowEachOther_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("scroll_while_typing");
    QTest::addColumn<bool>("red");
    QTest::addColumn<QString>("after_leaving");
    QTest::addColumn<int>("scroll_after_leaving");
    QTest::newRow("in range") << "120" << 120 << false << "120" << 120;
    // Passes through 5, 50 and 500. Only 50 lies within 10 to 300, so the scroll bar stops there
    // while the box shows 500 in red; leaving the box then pulls both to 300.
    QTest::newRow("too large") << "500" << 50 << true << "300" << 300;
    QTest::newRow("too small") << "5" << 60 << true << "10" << 10;
    QTest::newRow("zero") << "0" << 60 << true << "10" << 10;
    // No keys are typed, so the box stays as the Delete key left it. Empty counts as neither wrong
    // nor zero, and the scroll bar keeps the default 60.
    QTest::newRow("empty is left alone") << "" << 60 << false << "" << 60;
    // The letters are refused and 1, 2, 3 fill the box, so the final 4 no longer fits.
    QTest::newRow("digits only, three at most") << "1a2b34" << 123 << false << "123" << 123;
  }
  void theNumberBoxAndTheScrollBarFollowEachOther() {
    QFETCH(QString, typed);
    QFETCH(int, scroll_while_typing);
    QFETCH(bool, red);
    QFETCH(QString, after_leaving);
    QFETCH(int, scroll_after_leaving);
    FrmAutoSave frm(SettingsPath(), nullptr);
    frm.show();
    frm.activateWindow();
    // Focus changes reach the widgets only in an active window, and the correction on leaving the
    // box depends on them.
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    // The box starts out disabled and could take neither focus nor keys before this click.
    QTest::mouseClick(frm.findChild<QCheckBox*>(QStringLiteral("chkAutoSave")), Qt::LeftButton);
    auto* box = frm.findChild<QLineEdit*>(QStringLiteral("txtInterval"));
    auto* scroll = frm.findChild<QScrollBar*>(QStringLiteral("scrInterval"));
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, typed);
    QCOMPARE(scroll->value(), scroll_while_typing);
    QCOMPARE(box->palette().color(QPalette::Text) == QColor(Qt::red), red);
    scroll->setFocus();  // leaving the box
    QCOMPARE(box->text(), after_leaving);
    QCOMPARE(scroll->value(), scroll_after_leaving);
    QCOMPARE(box->palette().color(QPalette::Text) == QColor(Qt::red), false);
  }

  void theCheckBoxEnablesTheIntervalAndOkStoresTheChoice() {
    FrmAutoSave frm(SettingsPath(), nullptr);
    QSignalSpy accepted(&frm, &FrmAutoSave::Accepted);
    frm.show();
    auto* check = frm.findChild<QCheckBox*>(QStringLiteral("chkAutoSave"));
    auto* box = frm.findChild<QLineEdit*>(QStringLiteral("txtInterval"));
    auto* scroll = frm.findChild<QScrollBar*>(QStringLiteral("scrInterval"));
    auto* label = frm.findChild<QLabel*>(QStringLiteral("lblSeconds"));
    QVERIFY(!check->isChecked());
    // With no settings file the dialog falls back to auto-save off and 60 seconds.
    QCOMPARE(box->text(), QStringLiteral("60"));
    QVERIFY(!box->isEnabled() && !scroll->isEnabled() && !label->isEnabled());
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(box->isEnabled() && scroll->isEnabled() && label->isEnabled());

    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(box->text(), QStringLiteral("70"));
    // A value set from the scroll bar leaves the cursor behind the last digit, here position 2 in
    // "70".
    QCOMPARE(box->cursorPosition(), 2);

    // Cancel writes nothing.
    QTest::keyClick(&frm, Qt::Key_Escape);
    QVERIFY(!QFile::exists(SettingsPath()));

    frm.show();
    // The same dialog object is shown again, so this proves that showing it reloads the stored
    // settings and drops the tick made before Escape.
    QVERIFY(!check->isChecked());
    QTest::mouseClick(check, Qt::LeftButton);
    scroll->setValue(10);
    QTest::mouseClick(frm.findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
    // One signal in total also proves that the earlier Escape did not emit Accepted.
    QCOMPARE(accepted.count(), 1);
    const auto choice = accepted.at(0).at(0).value<AutoSaveChoice>();
    QVERIFY(choice.enabled);
    QCOMPARE(choice.seconds, 10);
    const IniFile ini(SettingsPath());
    QCOMPARE(ini.Read(QStringLiteral("Options"), QStringLiteral("AutoSave"), {}),
             QStringLiteral("1"));
    QCOMPARE(ini.Read(QStringLiteral("Options"), QStringLiteral("SaveInterval"), {}),
             QStringLiteral("10"));

    // A new dialog shares no widgets with the first, so its values can only come from the file.
    FrmAutoSave again(SettingsPath(), nullptr);
    again.show();
    QVERIFY(again.findChild<QCheckBox*>(QStringLiteral("chkAutoSave"))->isChecked());
    QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("txtInterval"))->text(),
             QStringLiteral("10"));
  }

  void theTimerSavesOnlyADirtyScriptDocument() {
    const QString script = Path("auto.ivc");
    const QString rom = Path("auto.gba");
    {
      QFile file(script);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("'old\r\n");
    }
    testing::RomBuilder(0x1000).WriteTo(rom.toStdString());
    const QByteArray rom_before = Read(rom);

    FrmIvrelIDE script_doc;
    OpenDirty(script_doc, script, ScriptDocument::kScriptSlot);
    FrmIvrelIDE rom_doc;
    OpenDirty(rom_doc, rom, ScriptDocument::kRomSlot);

    // The lambda captures this pointer by reference, so reassigning it later changes the document
    // the running timer works on.
    FrmIvrelIDE* active = &rom_doc;
    AutoSaveTimer timer([&active] { return active; });
    timer.Apply(true, 10);
    QVERIFY(timer.IsRunning());
    QCOMPARE(timer.IntervalSeconds(), 10);

    // Ticks on the ROM document write nothing anywhere.
    QSignalSpy saved(&timer, &AutoSaveTimer::Saved);
    auto* tick = timer.findChild<QTimer*>(QStringLiteral("tmrAutoSave"));
    // Restarts the timer's own QTimer at 5 ms instead of 10 s, so the 60 ms wait below leaves room
    // for about a dozen ticks.
    tick->start(5);
    QTest::qWait(60);
    QCOMPARE(saved.count(), 0);
    QVERIFY(rom_doc.Model()->IsDirty());
    QCOMPARE(Read(rom), rom_before);

    active = &script_doc;
    QVERIFY(saved.wait(1000));
    QVERIFY(!script_doc.Model()->IsDirty());
    QVERIFY(Read(script).startsWith("x'old"));
    // A clean document is not written again.
    QTest::qWait(40);
    // Further ticks fell into the wait, so a count still at 1 shows that the dirty flag holds back
    // the second save.
    QCOMPARE(saved.count(), 1);

    timer.Apply(false, 10);
    QVERIFY(!timer.IsRunning());
  }

  void aReadOnlyScriptWaitsForTheUser() {
    const QString script = Path("locked.ivc");
    {
      QFile file(script);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("'locked\r\n");
    }
    FrmIvrelIDE doc;
    OpenDirty(doc, script, ScriptDocument::kScriptSlot);
    // The write permission goes only after the document was loaded and edited, so the save is the
    // first step to meet it.
    QFile::setPermissions(script, QFile::ReadOwner);
    if (QFileInfo(script).isWritable()) QSKIP("the file stays writable for this user (root)");
    QVERIFY(!AutoSaveTimer::SaveIfDue(&doc));
    QVERIFY(doc.Model()->IsDirty());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);
    // The document is still dirty and only the permission has changed, so this success shows that
    // the read-only file alone held the save back.
    QVERIFY(AutoSaveTimer::SaveIfDue(&doc));
  }
};

KORVEX_TOOLS_TEST(AutoSaveTest, "auto_save")

}  // namespace
}  // namespace korvex

#include "auto_save_test.moc"
