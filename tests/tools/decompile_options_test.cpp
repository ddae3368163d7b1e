#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "support/rom_builder.h"
#include "test_registry.h"
#include "tools/decompile_options/frm_decompile_options.h"

namespace korvex {
namespace {

class DecompileOptionsTest : public QObject {
  Q_OBJECT

 private:
  testing::TempDir dir_;
  // Only names the file. It comes into being when a test or the dialog writes to it, which lets a
  // test check that nothing was written.
  QString SettingsPath() const { return QString::fromStdString((dir_ / "Settings.ini").string()); }

  // Finds a control by object name and type. A wrong name or type ends the run with the name in
  // the message, so callers may use the pointer without a check. The dialog owns the control.
  template <typename T>
  static T* Child(const QWidget& frm, const char* name) {
    T* child = frm.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("no control %s", name);
    return child;
  }

 private slots:
  // Runs after each slot and after each data row, so every one of them starts without a file.
  // Where none was written, remove merely returns false, which is ignored.
  void cleanup() { QFile::remove(SettingsPath()); }

  void withoutSettingsTheDialogShowsTheDefaults() {
    FrmDecompileOptions frm(SettingsPath(), 0, nullptr);
    frm.show();
    QVERIFY(Child<QRadioButton>(frm, "optNormal")->isChecked());
    QVERIFY(Child<QCheckBox>(frm, "chkComments")->isChecked());
    QVERIFY(!Child<QCheckBox>(frm, "chkRefactoring")->isChecked());
    QVERIFY(Child<QRadioButton>(frm, "optComment0")->isChecked());
    QVERIFY(Child<QLineEdit>(frm, "txtDynamic")->text().isEmpty());
    QVERIFY(Child<QGroupBox>(frm, "fraComments")->isEnabled());
    QVERIFY(!Child<QLineEdit>(frm, "txtDynamic")->isEnabled());
    // The prefix box is a fixed "0x" in front of the offset and stays disabled even when
    // Refactoring is on.
    QVERIFY(!Child<QLineEdit>(frm, "txtPrefix")->isEnabled());
    QCOMPARE(Child<QLineEdit>(frm, "txtPrefix")->text(), QStringLiteral("0x"));
  }

  // Stored modes 0, 1 and 2 stand for Strict, Normal and Enhanced; anything else counts as Normal.
  // Comment characters are recognised with or without a leading space, as the rows with " '" and
  // "'" show.
  void storedValuesChooseTheControls_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("comment_char");
    QTest::addColumn<QString>("mode_option");
    QTest::addColumn<QString>("comment_option");
    QTest::newRow("enhanced, apostrophe") << "2"
                                          << " '"
                                          << "optEnhanced"
                                          << "optComment0";
    QTest::newRow("strict, slashes") << "0"
                                     << "//"
                                     << "optStrict"
                                     << "optComment2";
    QTest::newRow("semicolon") << "1"
                               << " ;"
                               << "optNormal"
                               << "optComment1";
    QTest::newRow("unknown characters pick ;") << "1"
                                               << "#"
                                               << "optNormal"
                                               << "optComment1";
    QTest::newRow("mode out of range is Normal") << "7"
                                                 << "'"
                                                 << "optNormal"
                                                 << "optComment0";
    QTest::newRow("mode not a number is Normal") << "x"
                                                 << "'"
                                                 << "optNormal"
                                                 << "optComment0";
  }
  void storedValuesChooseTheControls() {
    QFETCH(QString, mode);
    QFETCH(QString, comment_char);
    QFETCH(QString, mode_option);
    QFETCH(QString, comment_option);
    // Written before the dialog is built. The dialog is checked without being shown, so the
    // constructor itself must have read these values.
    IniFile ini(SettingsPath());
    ini.Write(QStringLiteral("Options"), QStringLiteral("DecompileMode"), mode);
    ini.Write(QStringLiteral("Options"), QStringLiteral("CommentChar"), comment_char);
    FrmDecompileOptions frm(SettingsPath(), 0, nullptr);
    // The temporary byte array lives until the end of the full statement, so the pointer from
    // constData() stays valid during the call.
    QVERIFY(Child<QRadioButton>(frm, mode_option.toLatin1().constData())->isChecked());
    QVERIFY(Child<QRadioButton>(frm, comment_option.toLatin1().constData())->isChecked());
  }

  void theCheckBoxesEnableTheirFrames() {
    FrmDecompileOptions frm(SettingsPath(), 0, nullptr);
    frm.show();
    auto* comments = Child<QCheckBox>(frm, "chkComments");
    auto* refactoring = Child<QCheckBox>(frm, "chkRefactoring");
    auto* offset = Child<QLineEdit>(frm, "txtDynamic");
    // Comments are on by default, so this first click turns them off.
    QTest::mouseClick(comments, Qt::LeftButton);
    QVERIFY(!Child<QGroupBox>(frm, "fraComments")->isEnabled());
    // Disabling the group box disables the buttons inside it as well; no setting of their own is
    // needed.
    QVERIFY(!Child<QRadioButton>(frm, "optComment1")->isEnabled());
    QTest::mouseClick(refactoring, Qt::LeftButton);
    QVERIFY(offset->isEnabled());
    QVERIFY(Child<QLabel>(frm, "lblDynamic")->isEnabled());
    QVERIFY(!Child<QLineEdit>(frm, "txtPrefix")->isEnabled());
    // Clearing Refactoring keeps the offset but disables the box.
    QTest::keyClicks(offset, "8a");
    // A second click turns Refactoring off again. The offset stays in the box, already in upper
    // case, so turning it back on loses nothing.
    QTest::mouseClick(refactoring, Qt::LeftButton);
    QVERIFY(!offset->isEnabled());
    QCOMPARE(offset->text(), QStringLiteral("8A"));
  }

  // The limit follows the highest offset in the ROM. At 16 MB that is 0xFFFFFF, which has six
  // digits; at 32 MB it is 0x1FFFFFF and needs a seventh.
  void theOffsetBoxTakesUpperCaseHexDigitsUpToItsLimit_data() {
    QTest::addColumn<qint64>("rom_size");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower case turns upper") << qint64{0x800000} << "abc"
                                            << "ABC";
    QTest::newRow("other keys are dropped") << qint64{0x800000} << "1g-x 2z"
                                            << "12";
    QTest::newRow("6 digits for 16 MB") << qint64{0x1000000} << "1234567"
                                        << "123456";
    QTest::newRow("7 digits above 16 MB") << qint64{0x2000000} << "12345678"
                                          << "1234567";
  }
  void theOffsetBoxTakesUpperCaseHexDigitsUpToItsLimit() {
    QFETCH(qint64, rom_size);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    FrmDecompileOptions frm(SettingsPath(), rom_size, nullptr);
    frm.show();
    // The offset box is disabled until Refactoring is on, and a disabled box takes no typing.
    QTest::mouseClick(Child<QCheckBox>(frm, "chkRefactoring"), Qt::LeftButton);
    auto* offset = Child<QLineEdit>(frm, "txtDynamic");
    QTest::keyClicks(offset, typed);
    QCOMPARE(offset->text(), shown);
    // Dropping or changing characters must leave the caret at the end, or the next digit would
    // land in the middle of the number.
    QCOMPARE(offset->cursorPosition(), static_cast<int>(shown.size()));
  }

  void aPastedOffsetIsCleanedAndAStoredLongOneCut() {
    IniFile ini(SettingsPath());
    // Seven digits are stored, but the 8 MB ROM below allows six, so the last digit is cut off and
    // ABCDEF remains.
    ini.Write(QStringLiteral("Options"), QStringLiteral("RefactorDynamic"),
              QStringLiteral("ABCDEF1"));
    FrmDecompileOptions frm(SettingsPath(), 0x800000, nullptr);
    auto* offset = Child<QLineEdit>(frm, "txtDynamic");
    QCOMPARE(offset->text(), QStringLiteral("ABCDEF"));
    offset->clear();
    // insert() goes in as one piece, like a paste. Of "0x8f00" only the x is dropped: its leading
    // zero is a valid digit, which gives 08F00.
    offset->insert(QStringLiteral("0x8f00"));
    QCOMPARE(offset->text(), QStringLiteral("08F00"));
  }

  void applyWritesTheFiveKeysAndCancelWritesNothing() {
    {
      FrmDecompileOptions frm(SettingsPath(), 0, nullptr);
      frm.show();
      // This first dialog changes several controls and is then left with Escape. The file must not
      // exist afterwards, so even defaults are not written.
      QTest::mouseClick(Child<QRadioButton>(frm, "optStrict"), Qt::LeftButton);
      QTest::mouseClick(Child<QCheckBox>(frm, "chkRefactoring"), Qt::LeftButton);
      QTest::keyClicks(Child<QLineEdit>(frm, "txtDynamic"), "9f");
      QTest::keyClick(&frm, Qt::Key_Escape);
      QVERIFY(!frm.isVisible());
      QVERIFY(!QFile::exists(SettingsPath()));
    }

    FrmDecompileOptions frm(SettingsPath(), 0, nullptr);
    // The spy has to be connected before Apply is clicked, or the signal would be missed.
    QSignalSpy applied(&frm, &FrmDecompileOptions::Applied);
    frm.show();
    QTest::mouseClick(Child<QRadioButton>(frm, "optEnhanced"), Qt::LeftButton);
    // Chosen before Comments is switched off, because that disables the frame with this button in
    // it.
    QTest::mouseClick(Child<QRadioButton>(frm, "optComment2"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(frm, "chkComments"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(frm, "chkRefactoring"), Qt::LeftButton);
    QTest::keyClicks(Child<QLineEdit>(frm, "txtDynamic"), "80000a");
    QTest::mouseClick(Child<QPushButton>(frm, "cmdApply"), Qt::LeftButton);
    QVERIFY(!frm.isVisible());
    QCOMPARE(applied.count(), 1);

    // Opened after Apply, so the values come from what was stored and not from the dialog's
    // controls.
    const IniFile ini(SettingsPath());
    const QString options = QStringLiteral("Options");
    QCOMPARE(ini.Read(options, QStringLiteral("DecompileMode"), {}), QStringLiteral("2"));
    QCOMPARE(ini.Read(options, QStringLiteral("Comments"), {}), QStringLiteral("0"));
    QCOMPARE(ini.Read(options, QStringLiteral("Refactoring"), {}), QStringLiteral("1"));
    QCOMPARE(ini.Read(options, QStringLiteral("RefactorDynamic"), {}), QStringLiteral("80000A"));
    // Reads the keys back the way the program does. The comment characters are still "//" although
    // Comments is 0, so switching comments off does not lose the choice. This also covers the
    // fifth key, CommentChar.
    const DecompileOptions stored = ReadDecompileOptions(ini);
    QCOMPARE(stored.CommentChars(), std::string("//"));
    QVERIFY(stored.WritesDynamicLine());
    // The first argument of the first emission: the signal carries the new options, so a receiver
    // need not read the file again.
    const auto sent = applied.at(0).at(0).value<DecompileOptions>();
    QCOMPARE(sent.mode, DecompileMode::kEnhanced);
    QCOMPARE(sent.dynamic_offset, std::string("80000A"));

    // Opening again shows what Apply stored.
    frm.show();
    QVERIFY(Child<QRadioButton>(frm, "optEnhanced")->isChecked());
    QVERIFY(!Child<QCheckBox>(frm, "chkComments")->isChecked());
    QVERIFY(Child<QRadioButton>(frm, "optComment2")->isChecked());
    QCOMPARE(Child<QLineEdit>(frm, "txtDynamic")->text(), QStringLiteral("80000A"));
  }

  // Works without a dialog. One call flips the value in memory and the stored key together, so the
  // two must agree after both calls.
  void refactoringKeyFlipsAndWritesAtOnce() {
    IniFile ini(SettingsPath());
    DecompileOptions options = ReadDecompileOptions(ini);
    // The file is absent at first, so Refactoring starts off and the first toggle stores 1.
    QVERIFY(ToggleRefactoring(ini, options));
    QVERIFY(options.refactoring);
    QCOMPARE(ini.Read(QStringLiteral("Options"), QStringLiteral("Refactoring"), {}),
             QStringLiteral("1"));
    QVERIFY(ToggleRefactoring(ini, options));
    QVERIFY(!options.refactoring);
    QCOMPARE(ini.Read(QStringLiteral("Options"), QStringLiteral("Refactoring"), {}),
             QStringLiteral("0"));
  }
};

KORVEX_TOOLS_TEST(DecompileOptionsTest, "decompile_options")

}  // namespace
}  // namespace korvex

#include "decompile_options_test.moc"
