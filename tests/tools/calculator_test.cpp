/*
 * Tests the sidebar calculator inside a complete main window, by sending keys to the sidebar and
 * clicking the calculator's buttons. StartWindow opens the window on a settings file in a
 * temporary folder, and the helpers reach from it to the sidebar, the panel and its controls by
 * object name. The tests read the display after each step, and also check that keys stay out of
 * the open document, that focus returns to the sidebar and that the number mode survives a
 * restart.
 */
#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/menu_names.h"
#include "editor/notes_box.h"
#include "editor/sidebar.h"
#include "editor/window_options.h"
#include "test_registry.h"
#include "tools/calculator/calculator_panel.h"

namespace korvex {
namespace {

// The calculator in the sidebar of a real main window, driven by keys typed
// into the sidebar and by its buttons.
class CalculatorTest : public QObject {
  Q_OBJECT

 private:
  // Declared before window_ and so destroyed after it, which keeps the folder in place while a
  // window can still write its settings there.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<FrmMain> window_;

  QString SettingsPath() const { return dir_->filePath(QStringLiteral("Settings.ini")); }
  void StartWindow() {
    window_ = std::make_unique<FrmMain>(SettingsPath());
    window_->show();
    window_->Start({});
    window_->activateWindow();
    // The focus checks need an active window. If this fails it returns from the helper only, and
    // the test goes on.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }
  Sidebar* Side() const { return window_->Options()->SidebarWidget(); }
  CalculatorPanel* Calc() const { return Side()->Calculator(); }
  QString Display() const { return Calc()->txtDisplay()->text(); }
  template <typename T = QPushButton>
  T* Control(const char* name) const {
    // Gives null when no child has both this name and this type, so radio buttons and line edits
    // need their type spelled out.
    return Calc()->findChild<T*>(QString::fromLatin1(name));
  }
  // A key as a layout delivers it: the key code may be anything, the text counts.
  void Type(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Click, Side(), key, text, modifiers);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // Static state of the class, so it is pointed at each test's new folder before the window
    // creates its first document.
    FrmIvrelIDE::SetTemplateFolder(dir_->filePath(QStringLiteral("templates")));
  }
  void cleanup() { window_.reset(); }

  void keysTypedIntoTheSidebarPressTheKeys() {
    StartWindow();
    // Kept to prove at the end that no key leaked from the sidebar into the editor.
    QTextDocument* code = window_->ActiveDocument()->txtCode()->document();
    Side()->setFocus();
    QTest::keyClicks(Side(), "12+30");
    QTest::keyClick(Side(), Qt::Key_Return);
    QCOMPARE(Display(), QStringLiteral("42"));
    QTest::keyClick(Side(), Qt::Key_Backspace);
    // After "=" the display holds a result, so Backspace clears it to 0 instead of cutting 42 down
    // to 4.
    QCOMPARE(Display(), QStringLiteral("0"));
    // Keypad keys, and characters from keys a layout puts elsewhere.
    QTest::keyClick(Side(), Qt::Key_7, Qt::KeypadModifier);
    QTest::keyClick(Side(), Qt::Key_Asterisk, Qt::KeypadModifier);
    QTest::keyClick(Side(), Qt::Key_6, Qt::KeypadModifier);
    QTest::keyClick(Side(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(Display(), QStringLiteral("42"));
    // The key code says 7 but the text says "/", and the text must win. The 42 on the display
    // becomes the left operand: 42 / 2 is 21, and adding 1 gives 22.
    Type(Qt::Key_7, QStringLiteral("/"), Qt::ShiftModifier);  // "/" on a German keyboard
    QTest::keyClick(Side(), Qt::Key_2);
    Type(Qt::Key_BracketRight, QStringLiteral("+"));
    QTest::keyClick(Side(), Qt::Key_1);
    QTest::keyClick(Side(), Qt::Key_Return);
    QCOMPARE(Display(), QStringLiteral("22"));  // 42 / 2 + 1
    // Letters are digits only in Hex mode, in either case.
    QTest::keyClick(Side(), Qt::Key_Delete);
    QCOMPARE(Display(), QStringLiteral("0"));
    QTest::keyClicks(Side(), "1Aa");
    // In decimal mode both letters are ignored and only the 1 stays.
    QCOMPARE(Display(), QStringLiteral("1"));
    Calc()->SetHexMode(true);
    QTest::keyClicks(Side(), "Abfg");
    // The first digit after the mode switch starts a new number, so the old 1 is gone, and "g" is
    // no hexadecimal digit.
    QCOMPARE(Display(), QStringLiteral("ABF"));
    // Nothing reached the document, Delete included.
    QVERIFY(code->isEmpty());
    // An empty text could also come from typing and deleting; no undo steps rules that out.
    QCOMPARE(code->availableUndoSteps(), 0);
  }

  void copyAndPasteGoThroughTheClipboard() {
    StartWindow();
    Side()->setFocus();
    QTest::keyClicks(Side(), "255");
    QTest::keyClick(Side(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("255"));
    // The blank, the line break and the lower case are deliberate: pasting has to trim the text
    // and accept either case.
    QGuiApplication::clipboard()->setText(QStringLiteral(" ff\n"));
    QTest::keyClick(Side(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Display(), QStringLiteral("255"));  // not a decimal number: ignored
    QTest::mouseClick(Control<QRadioButton>("optHex"), Qt::LeftButton);
    // Changing the mode converts the number on display: 255 becomes FF.
    QCOMPARE(Display(), QStringLiteral("FF"));
    // The display already shows FF, so it is cleared first to make sure the next FF comes from the
    // clipboard.
    QTest::keyClick(Side(), Qt::Key_Delete);
    QTest::keyClick(Side(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Display(), QStringLiteral("FF"));
    QVERIFY(window_->ActiveDocument()->txtCode()->document()->isEmpty());

    // The display's popup menu does the same.
    QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
    window_->Options()->PopupAction(menu::kCalcPaste)->trigger();
    QCOMPARE(Display(), QStringLiteral("123456"));
    QTest::mouseClick(Control("cmdPointer"), Qt::LeftButton);
    window_->Options()->PopupAction(menu::kCalcCopy)->trigger();
    // The pointer form of 123456 is 08123456 with its bytes in reverse order: 56 34 12 08.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("56341208"));
    window_->Options()->PopupAction(menu::kCalcClear)->trigger();
    QCOMPARE(Display(), QStringLiteral("0"));
  }

  void buttonsGiveTheFocusBackToTheSidebar() {
    StartWindow();
    Side()->txtNotes()->setFocus();
    // Makes sure the focus really left the sidebar, or the check after the click would prove
    // nothing.
    QVERIFY(Side()->txtNotes()->hasFocus());
    QTest::mouseClick(Control("cmdDigit7"), Qt::LeftButton);
    QCOMPARE(Display(), QStringLiteral("7"));
    QVERIFY(Side()->hasFocus());

    Side()->txtNotes()->setFocus();
    QTest::mouseClick(Control<QRadioButton>("optHex"), Qt::LeftButton);
    QVERIFY(Side()->hasFocus());
    // Hex mode enables the digit F and the pointer key and disables the sign key.
    QVERIFY(Control("cmdDigit15")->isEnabled());
    QVERIFY(Control("cmdPointer")->isEnabled());
    QVERIFY(!Control("cmdNegate")->isEnabled());

    // The memory: indicator, caption and "MR" follow it.
    auto* memory = Control<QLineEdit>("txtMemory");
    QVERIFY(!Control("cmdMemoryRecall")->isEnabled());
    QTest::mouseClick(Control("cmdMemoryStore"), Qt::LeftButton);
    QCOMPARE(memory->text(), QStringLiteral("M"));
    QCOMPARE(Control("cmdMemoryStore")->text(), QStringLiteral("MC"));
    QVERIFY(Control("cmdMemoryRecall")->isEnabled());
    // Clears the display but not the memory, so the 7 that follows can only have been recalled.
    QTest::mouseClick(Control("cmdClear"), Qt::LeftButton);
    QTest::mouseClick(Control("cmdMemoryRecall"), Qt::LeftButton);
    QCOMPARE(Display(), QStringLiteral("7"));
    // The same button now empties the memory, because there is something in it.
    QTest::mouseClick(Control("cmdMemoryStore"), Qt::LeftButton);
    QCOMPARE(memory->text(), QString());
    QVERIFY(!Control("cmdMemoryRecall")->isEnabled());
    QVERIFY(Side()->hasFocus());

    // A click on the display is a click on the sidebar.
    Side()->txtNotes()->setFocus();
    QTest::mouseClick(Calc()->txtDisplay(), Qt::LeftButton);
    QVERIFY(Side()->hasFocus());
  }

  void everyControlHasAnAccessibleName() {
    StartWindow();
    QCOMPARE(Control("cmdClear")->accessibleName(), QStringLiteral("Clear"));
    QCOMPARE(Control("cmdDigit12")->accessibleName(), QStringLiteral("C"));
    const auto controls = Calc()->findChildren<QWidget*>();
    // The two on top of the keys are the Dec and Hex radio buttons. The count also keeps the loop
    // below from passing on an empty list.
    QCOMPARE(Calc()->findChildren<QAbstractButton*>().size(), kCalcKeyCount + 2);
    for (QWidget* control : controls) {
      QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    // The display takes no focus of its own, so clicking it cannot draw the keys away from the
    // sidebar.
    QCOMPARE(Control<QLineEdit>("txtDisplay")->focusPolicy(), Qt::NoFocus);
  }

  void calcModeIsReadAtStartAndWrittenAtExit() {
    StartWindow();  // no Settings.ini: decimal
    QVERIFY(!Calc()->HexMode());
    QVERIFY(Control<QRadioButton>("optDec")->isChecked());
    QTest::mouseClick(Control<QRadioButton>("optHex"), Qt::LeftButton);
    QVERIFY(window_->close());
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The stored value is 0 for hexadecimal and 1 for decimal.
    QVERIFY(file.readAll().contains("CalcMode=0"));
    file.close();

    // Destroys the old window before the new one is built; the assignment in StartWindow alone
    // would build the new one first.
    window_.reset();
    StartWindow();
    QVERIFY(Calc()->HexMode());
    QVERIFY(Control<QRadioButton>("optHex")->isChecked());
    QVERIFY(!Control("cmdNegate")->isEnabled());
    QTest::mouseClick(Control<QRadioButton>("optDec"), Qt::LeftButton);
    QVERIFY(window_->close());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("CalcMode=1"));
  }
};

KORVEX_TOOLS_TEST(CalculatorTest, "calculator")

}  // namespace
}  // namespace korvex

#include "calculator_test.moc"
