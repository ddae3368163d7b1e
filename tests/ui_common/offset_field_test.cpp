// The offset box of the document toolbar, Decompile Options and the Hex
// Viewer: typed keys, pasted text and a ROM that changes size, in a real box.
#include "ui_common/offset_field.h"

#include <QSignalSpy>
#include <QtTest>

using namespace korvex;

// Works on OffsetField directly, without the windows that contain it. The ROM size decides how
// many digits fit and whether the text counts as usable.
class OffsetFieldTest : public QObject {
  Q_OBJECT
 private slots:
  void typedKeysGiveUpperCaseDigitsUpToTheLimit_data() {
    QTest::addColumn<qint64>("rom_size");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("usable");
    QTest::newRow("no ROM") << qint64{0} << "abc123"
                            << "ABC123" << true;
    // Refused keys leave no gap, so "1g-x 2z" becomes "12".
    QTest::newRow("other keys are refused") << qint64{0x800000} << "1g-x 2z"
                                            << "12" << false;
    QTest::newRow("five digits are not enough") << qint64{0x800000} << "8000f"
                                                << "8000F" << false;
    // A 0x1000000-byte ROM ends at offset FFFFFF, which takes six digits. One byte more makes
    // 1000000 a valid offset and allows a seventh.
    QTest::newRow("6 digits for 16 MB") << qint64{0x1000000} << "1234567"
                                        << "123456" << true;
    QTest::newRow("7 digits above 16 MB") << qint64{0x1000001} << "12345678"
                                          << "1234567" << true;
  }
  void typedKeysGiveUpperCaseDigitsUpToTheLimit() {
    QFETCH(qint64, rom_size);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, usable);
    OffsetField box;
    box.SetRomSize(rom_size);
    box.show();
    // Made before the typing, so it catches the signals the keys cause; the last one must carry
    // the cleaned text.
    QSignalSpy edited(&box, &OffsetField::Edited);
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.text(), shown);
    QCOMPARE(box.cursorPosition(), static_cast<int>(shown.size()));
    QCOMPARE(box.Usable(), usable);
    QCOMPARE(edited.last().at(0).toString(), shown);
  }

  void pastedTextIsCleanedAndASmallerRomCutsIt() {
    OffsetField box;
    box.SetRomSize(0x2000000);
    // Just the x is dropped: the leading 0 is a digit and stays, giving 08F0A1.
    box.insert(QStringLiteral("0x8f0a1"));
    QCOMPARE(box.text(), QStringLiteral("08F0A1"));
    box.setText(QStringLiteral("ABCDEF1"));
    QCOMPARE(box.text(), QStringLiteral("ABCDEF1"));
    // Shrinking the ROM cuts text already in the box, losing the last digit.
    box.SetRomSize(0x1000000);
    QCOMPARE(box.maxLength(), 6);
    QCOMPARE(box.text(), QStringLiteral("ABCDEF"));
  }
};

QTEST_MAIN(OffsetFieldTest)
#include "offset_field_test.moc"
