// The Hex Viewer and the ROM Resizer as the main window opens them and tells
// them about the active document.
#include "editor/rom_tool_windows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <filesystem>

#include "editor/code_edit.h"
#include "editor/menu_names.h"
#include "support/dialog_driver.h"
#include "support/rom_builder.h"
#include "support/window_fixture.h"
#include "test_registry.h"
#include "tools/batch_compiler/frm_batch_compiler.h"
#include "tools/hex_viewer/frm_hex_viewer.h"
#include "tools/rom_resizer/frm_rom_resizer.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;

// Works through the main window's menu items, shortcuts and document slots, so it checks the
// wiring between the windows more than the tools themselves.
class RomToolWindowsTest : public QObject {
  Q_OBJECT

 private:
  // Set up and torn down around each test by init() and cleanup(), so no window or document
  // carries over.
  WindowFixture f_;
  QString rom_;

  QAction* HexItem() const { return f_.A(menu::kHexViewer); }
  QAction* ResizerItem() const { return f_.A(menu::kRomResizer); }
  // Fetched again on each call, so the same helper serves before and after the viewer has been
  // opened. Tests that open it by key check the pointer before using it.
  FrmHexViewer* Viewer() const { return f_.window->RomTools()->HexViewer(); }

 private slots:
  // The 1 MB image is zero apart from its header and the byte AB at 0x100. That byte lets a test
  // recognise the offset from the displayed text alone.
  void init() {
    f_.Init();
    rom_ = f_.Path(QStringLiteral("rom.gba"));
    testing::RomBuilder(0x100000, 0x00)
        .CartridgeHeader()
        .Bytes(0x100, {0xAB})
        .WriteTo(rom_.toStdString());
  }
  void cleanup() { f_.Cleanup(); }

  void itemsFollowTheCurrentSlotAndTheKeysOpenTheWindows() {
    QVERIFY(!HexItem()->isEnabled());
    QVERIFY(!ResizerItem()->isEnabled());
    QVERIFY(f_.window->LoadNewDoc(false, rom_, false));
    QVERIFY(HexItem()->isEnabled());
    QVERIFY(ResizerItem()->isEnabled());

    // Shortcuts are delivered only in an active window, so the key clicks below depend on this
    // wait.
    f_.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f_.window.get()));
    // The box is read as hexadecimal: 000100 must open the viewer at 0x100, which is 256 and not
    // 100.
    f_.Doc()->txtOffset()->setText(QStringLiteral("000100"));
    QTest::keyClick(f_.Doc()->txtCode(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(Viewer() && Viewer()->isVisible());
    QCOMPARE(Viewer()->ViewOffset(), 0x100u);
    QTest::keyClick(f_.Doc()->txtCode(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(f_.window->RomTools()->RomResizer() &&
            f_.window->RomTools()->RomResizer()->isVisible());

    // The script slot: items off, both windows told.
    f_.Doc()->Model()->SetFileIndex(ScriptDocument::kScriptSlot);
    QVERIFY(!HexItem()->isEnabled());
    QVERIFY(!ResizerItem()->isEnabled());
    QVERIFY(!Viewer()->txtOffset()->isEnabled());
    QVERIFY(!f_.window->RomTools()->RomResizer()->cmdExpand()->isEnabled());
    // Going back to the ROM slot must enable both open windows again without reopening them.
    f_.Doc()->Model()->SetFileIndex(ScriptDocument::kRomSlot);
    QVERIFY(Viewer()->txtOffset()->isEnabled());
    QVERIFY(f_.window->RomTools()->RomResizer()->cmdExpand()->isEnabled());
  }

  void ctrlShiftHOpensAtASelectedPointer() {
    QVERIFY(f_.window->LoadNewDoc(false, rom_, false));
    CodeEdit* code = f_.Doc()->txtCode();
    code->setPlainText(QStringLiteral("goto 0x8000100"));
    QTextCursor cursor = code->textCursor();
    // Positions 7 to 14 select "8000100", leaving out the 0x prefix. Taking the ROM base 0x8000000
    // from that pointer gives offset 0x100, which the viewer must show as 000100.
    cursor.setPosition(7);
    cursor.setPosition(14, QTextCursor::KeepAnchor);
    code->setTextCursor(cursor);
    QTest::keyPress(code, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(code, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Viewer() && Viewer()->isVisible());
    QCOMPARE(Viewer()->txtOffset()->text(), QStringLiteral("000100"));
    // Column 12 of the first row holds the first byte shown, so reading AB there proves that the
    // view really starts at the marked byte and that the offset box is not merely filled in.
    QCOMPARE(Viewer()->txtHex()->document()->firstBlock().text().mid(12, 2), QStringLiteral("AB"));
  }

  void aResizeReachesTheOffsetBoxAndTheViewer() {
    QVERIFY(f_.window->LoadNewDoc(false, rom_, false));
    HexItem()->trigger();
    ResizerItem()->trigger();
    // Six hex digits are enough for a 1 MB ROM, whose last offset is 0FFFFF. After the expansion
    // to 32 MB the last offset is 1FFFFFF, so both boxes must accept seven digits.
    QCOMPARE(f_.Doc()->txtOffset()->maxLength(), 6);
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    f_.window->RomTools()->RomResizer()->Expand();
    QCOMPARE(fs::file_size(rom_.toStdString()), 0x2000000u);
    QCOMPARE(f_.Doc()->txtOffset()->maxLength(), 7);
    QCOMPARE(Viewer()->txtOffset()->maxLength(), 7);
  }

  // Ctrl+B opens the Batch Compiler; an activated ROM fills only its empty ROM box.
  void theBatchCompilerTakesTheActiveRomWhenItsBoxIsEmpty() {
    QVERIFY(f_.window->LoadNewDoc(false, rom_, false));
    f_.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f_.window.get()));
    QTest::keyClick(f_.Doc()->txtCode(), Qt::Key_B, Qt::ControlModifier);
    FrmBatchCompiler* batch = f_.window->RomTools()->BatchCompiler();
    QVERIFY(batch && batch->isVisible());
    QCOMPARE(batch->parentWidget(), f_.window.get());
    // The ROM was loaded before this window existed, so the path must be filled in as the window
    // opens.
    QCOMPARE(batch->txtRom()->text(), rom_);

    const QString other = f_.Path(QStringLiteral("other.gba"));
    testing::RomBuilder(0x100000, 0x00).WriteTo(other.toStdString());
    // Emptying the box lets the next loaded ROM fill it. The load after that must leave it alone,
    // because the box then holds other.gba.
    batch->SetRomPath(QString());
    QVERIFY(f_.window->LoadNewDoc(true, other, false));
    QCOMPARE(batch->txtRom()->text(), other);
    QVERIFY(f_.window->LoadNewDoc(true, rom_, false));
    QCOMPARE(batch->txtRom()->text(), other);
  }
};

KORVEX_TOOLS_TEST(RomToolWindowsTest, "rom_tool_windows")

}  // namespace
}  // namespace korvex

#include "rom_tool_windows_test.moc"
