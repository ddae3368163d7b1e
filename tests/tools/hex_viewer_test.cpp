/*
 * Drives the hex viewer against small ROM files written to a temporary folder, checking its rows,
 * status line, offset box, scroll bar and step buttons. Each test starts from a fresh ROM and no
 * settings file, builds a viewer and opens it at an offset, then changes the view through its
 * controls or the file on disk. The view is a window of 96 bytes, 8 rows of 12, and most expected
 * offsets follow from that. Changes on disk reach the view through the viewer's watch, which tests
 * either call directly or wait for.
 */
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <fstream>

#include "support/rom_builder.h"
#include "test_registry.h"
#include "tools/hex_viewer/frm_hex_viewer.h"
#include "ui_common/ini_file.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;

// Opening for both reading and writing keeps the other bytes; writing alone would truncate the
// ROM. The stream closes on return, so the byte is in the file before the caller goes on.
void WriteByte(const fs::path& path, std::uint32_t offset, std::uint8_t value) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(offset);
  file.put(static_cast<char>(value));
}

class HexViewerTest : public QObject {
  Q_OBJECT

 private:
  testing::TempDir dir_;
  QString rom_path_;
  // Viewers built in the same test share this file, which lets one read back what another saved.
  QString SettingsPath() const { return QString::fromStdString((dir_ / "Settings.ini").string()); }
  fs::path Rom() const { return fs::path(rom_path_.toStdString()); }

  // The viewer gets a function instead of a fixed path, so a later change to rom_path_ is seen by
  // a viewer already built.
  std::unique_ptr<FrmHexViewer> Viewer() {
    return std::make_unique<FrmHexViewer>(
        SettingsPath(), [this] { return rom_path_; }, nullptr);
  }
  // Each row is one text block. Row n starts 12 * n bytes after the view's offset, and its hex
  // digits begin at column 12, after the offset and three spaces.
  static QString Row(const FrmHexViewer& viewer, int row) {
    return viewer.txtHex()->document()->findBlockByNumber(row).text();
  }
  // The column counts characters from the start of the row. One beyond the row's end would carry
  // the caret into the next row.
  static void PutCaret(const FrmHexViewer& viewer, int row, int column) {
    QTextCursor cursor(viewer.txtHex()->document()->findBlockByNumber(row));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    viewer.txtHex()->setTextCursor(cursor);
  }

 private slots:
  // The settings go first so that a filter choice saved by one test cannot reach the next. The
  // bytes at 0x0C are the start of row 1 when the view is at 0.
  void init() {
    QFile::remove(SettingsPath());
    rom_path_ = QString::fromStdString(testing::RomBuilder(0x100000, 0x00)
                                           .Bytes(0, {0x41, 0x42, 0x43})
                                           .Bytes(0x0C, {0xBB, 0x1B, 0xFE})
                                           .WriteTo(dir_ / "rom.gba")
                                           .string());
  }

  void opensAtTheOffsetAndShowsTheRowsAndStatus() {
    auto viewer = Viewer();
    viewer->Open(QString());
    QCOMPARE(viewer->txtOffset()->text(), QStringLiteral("000000"));
    QCOMPARE(Row(*viewer, 0),
             QStringLiteral("0x0000000   4142 4300 0000 0000 0000 0000   ABC........."));
    QCOMPARE(Row(*viewer, 1).left(12), QStringLiteral("0x000000C   "));
    QCOMPARE(viewer->txtHex()->document()->blockCount(), 8);
    // The last offset is the one that still fills a window: 0x100000 - 96 = 0xFFFA0.
    QCOMPARE(viewer->scrOffset()->maximum(), 0x100000 - 96);

    // Column 14 is two digits past the row's first byte, so it stands on byte 0x0C + 1 = 0x0D.
    PutCaret(*viewer, 1, 14);
    QCOMPARE(viewer->txtStatus()->text(),
             QStringLiteral("Offset: 0x000000D (13) | Value: 0x1B (27)"));
    PutCaret(*viewer, 1, 16);  // between two pairs: the status stays
    QCOMPARE(viewer->txtStatus()->text(),
             QStringLiteral("Offset: 0x000000D (13) | Value: 0x1B (27)"));

    // The game's characters, and the choice kept in the settings on closing.
    viewer->chkFilter()->click();
    // With the filter on, BB and 1B show as letters, FE as a dot and the zero bytes as spaces;
    // without it, zeros show as dots.
    QCOMPARE(Row(*viewer, 1).right(12), QStringLiteral("Aé.         "));
    viewer->close();
    QCOMPARE(IniFile(SettingsPath()).ReadNumber("Options", "HexViewerFilter", 0), 1);
    auto again = Viewer();
    again->Open(QStringLiteral("00000C"));
    QVERIFY(again->chkFilter()->isChecked());
    // This view starts at 0x0C, so its row 0 holds what was row 1 above.
    QCOMPARE(Row(*again, 0).right(12), QStringLiteral("Aé.         "));
  }

  void theOffsetBoxChecksWhatIsTyped() {
    auto viewer = Viewer();
    viewer->Open(QStringLiteral("000000"));
    QLineEdit* box = viewer->txtOffset();
    box->selectAll();
    QTest::keyClicks(box, "ab");
    QCOMPARE(box->text(), QStringLiteral("AB"));
    // Two digits are an unfinished offset, so Go waits. Letters are put in upper case, and
    // characters that are not hex digits are dropped.
    QVERIFY(!viewer->cmdGo()->isEnabled());
    QTest::keyClicks(box, "g-!");
    QCOMPARE(box->text(), QStringLiteral("AB"));
    // FFFFFF on a 1 MB ROM: the last full window, at once.
    box->clear();
    QTest::keyClicks(box, "ffffff");
    QCOMPARE(box->text(), QStringLiteral("0FFFA0"));
    QVERIFY(viewer->cmdGo()->isEnabled());
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(viewer->ViewOffset(), 0xFFFA0u);
    // Row 7 starts 84 bytes into the window: 0xFFFA0 + 0x54 = 0xFFFF4. Its 12 bytes end the ROM.
    QCOMPARE(Row(*viewer, 7).left(9), QStringLiteral("0x00FFFF4"));
    QVERIFY(!viewer->StepButton(2)->isEnabled());
    QVERIFY(viewer->StepButton(0)->isEnabled());

    viewer->StepButton(0)->click();  // "<<"
    // The step is 84 bytes, seven rows, so the old top row stays in view as the new bottom row.
    QCOMPARE(viewer->ViewOffset(), 0xFFFA0u - 84);
    QCOMPARE(box->text(), QStringLiteral("0FFF4C"));
    QCOMPARE(viewer->scrOffset()->value(), 0xFFFA0 - 84);
    // The scroll bar counts bytes, not rows: 24 is offset 0x18.
    viewer->scrOffset()->setValue(24);
    QCOMPARE(box->text(), QStringLiteral("000018"));
    QCOMPARE(Row(*viewer, 0).left(9), QStringLiteral("0x0000018"));
  }

  void digitLimitFollowsTheRomSize() {
    auto viewer = Viewer();
    fs::resize_file(Rom(), 0x2000000);
    viewer->Open(QStringLiteral("1FFFFFF"));
    // The last byte of a 32 MB ROM is at 0x1FFFFFF, which needs seven digits. The view itself
    // stops at 0x2000000 - 0x60 = 0x1FFFFA0.
    QCOMPARE(viewer->txtOffset()->maxLength(), 7);
    QCOMPARE(viewer->txtOffset()->text(), QStringLiteral("1FFFFA0"));
    QCOMPARE(viewer->ViewOffset(), 0x1FFFFA0u);
    // Cut to 16 MB behind the viewer's back: the watch sees the new length, the
    // view comes back into the file and the box to 6 digits.
    fs::resize_file(Rom(), 0x1000000);
    viewer->Watch();
    QCOMPARE(viewer->txtOffset()->maxLength(), 6);
    QCOMPARE(viewer->txtOffset()->text(), QStringLiteral("FFFFA0"));
    QCOMPARE(viewer->ViewOffset(), 0xFFFFA0u);
    QCOMPARE(viewer->scrOffset()->maximum(), 0x1000000 - 96);
  }

  void theWatchRedrawsChangesWithoutMovingTheCaret() {
    auto viewer = Viewer();
    viewer->Open(QStringLiteral("000000"));
    PutCaret(*viewer, 2, 20);
    const int caret = viewer->txtHex()->textCursor().position();
    WriteByte(Rom(), 0x19, 0x7A);
    // Row 2 starts at 0x18, so byte 0x19 gives the second pair of digits. Watch() is not called
    // here: the viewer has to notice the change by itself.
    QTRY_COMPARE_WITH_TIMEOUT(Row(*viewer, 2).mid(12, 4), QStringLiteral("007A"), 3000);
    QCOMPARE(viewer->txtHex()->textCursor().position(), caret);
    // Two bytes swapped keep the sum: not picked up.
    WriteByte(Rom(), 0x19, 0x00);
    // No events are handled between the two writes, so the watch cannot catch the state in which
    // both bytes are zero.
    WriteByte(Rom(), 0x18, 0x7A);
    viewer->Watch();
    QCOMPARE(Row(*viewer, 2).mid(12, 4), QStringLiteral("007A"));
    // While the user edits the box, the watch leaves the view alone.
    viewer->txtOffset()->setText(QStringLiteral("00000C"));
    // This write does change the sum, from 0x7A to 0x11, so only the offset waiting in the box can
    // be what holds the view back.
    WriteByte(Rom(), 0x18, 0x11);
    viewer->Watch();
    QCOMPARE(Row(*viewer, 2).mid(12, 4), QStringLiteral("007A"));
  }

  void aDocumentWithoutARomDisablesTheControls() {
    auto viewer = Viewer();
    viewer->Open(QStringLiteral("000000"));
    viewer->DocumentActivated(QStringLiteral("/x/script.ivc"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             viewer->cmdGo(), viewer->txtOffset(), viewer->chkFilter(), viewer->txtHex(),
             viewer->scrOffset(), viewer->StepButton(0), viewer->StepButton(3)}) {
      QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    }
    viewer->DocumentActivated(rom_path_);
    QVERIFY(viewer->txtOffset()->isEnabled());
    QVERIFY(viewer->cmdGo()->isEnabled());
    // A vanished ROM is told in the status line, nothing more.
    fs::remove(Rom());
    viewer->DocumentActivated(rom_path_);
    QVERIFY(viewer->txtStatus()->text().contains(QStringLiteral("could not be read")));
  }

  void aRomShorterThanAWindowShowsWhatItHas() {
    testing::RomBuilder(20, 0x41).WriteTo(Rom());
    auto viewer = Viewer();
    viewer->Open(QStringLiteral("000010"));
    // A 20-byte ROM has no full window, so the start is held at 0 and does not become 20 - 96.
    QCOMPARE(viewer->txtOffset()->text(), QStringLiteral("000000"));
    // The second row has 8 of its 12 bytes. The two missing groups of digits take 10 columns and
    // the gap before the text 3, which makes 13; the 4 missing characters are padded too.
    QCOMPARE(Row(*viewer, 1), QStringLiteral("0x000000C   4141 4141 4141 4141") +
                                  QString(13, u' ') + QStringLiteral("AAAAAAAA") +
                                  QString(4, u' '));
    QCOMPARE(Row(*viewer, 2).mid(12).trimmed(), QString());
    // Nothing lies beyond the window: no step forward is offered.
    QVERIFY(!viewer->StepButton(2)->isEnabled());
    QVERIFY(!viewer->StepButton(3)->isEnabled());
  }

  void theWatchTellsOfAVanishedRomAndAnotherRomClearsIt() {
    auto viewer = Viewer();
    viewer->Open(QStringLiteral("000000"));
    fs::remove(Rom());
    viewer->Watch();
    QCOMPARE(viewer->txtStatus()->text(),
             QStringLiteral("The file could not be read. ") + rom_path_);
    QVERIFY(viewer->txtHex()->toPlainText().isEmpty());

    // The same ROM back where it was: its bytes again, the error gone.
    testing::RomBuilder(0x1000, 0x33).WriteTo(Rom());
    viewer->Watch();
    QCOMPARE(Row(*viewer, 0).mid(12, 4), QStringLiteral("3333"));
    QVERIFY(!viewer->txtStatus()->text().contains(QStringLiteral("could not be read")));

    // Another tab's ROM: no word of the first one's trouble.
    fs::remove(Rom());
    // The error has to be showing before the switch, or its absence afterwards would prove
    // nothing.
    viewer->Watch();
    rom_path_ = QString::fromStdString(
        testing::RomBuilder(0x1000, 0x22).WriteTo(dir_ / "other.gba").string());
    viewer->DocumentActivated(rom_path_);
    QCOMPARE(Row(*viewer, 0).mid(12, 4), QStringLiteral("2222"));
    QVERIFY(!viewer->txtStatus()->text().contains(QStringLiteral("could not be read")));
  }

  void everyControlHasAnAccessibleName() {
    auto viewer = Viewer();
    viewer->Open(QString());
    // The search also finds widgets Qt creates inside the controls, so the name prefixes pick out
    // the viewer's own.
    for (QWidget* w : viewer->findChildren<QWidget*>()) {
      if (w->objectName().startsWith(QStringLiteral("txt")) ||
          w->objectName().startsWith(QStringLiteral("cmd")) ||
          w->objectName().startsWith(QStringLiteral("chk")) ||
          w->objectName().startsWith(QStringLiteral("scr"))) {
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
      }
    }
    QCOMPARE(viewer->StepButton(0)->accessibleName(), QStringLiteral("<<"));
  }
};

KORVEX_TOOLS_TEST(HexViewerTest, "hex_viewer")

}  // namespace
}  // namespace korvex

#include "hex_viewer_test.moc"
