/*
 * Drives the real Text Adjuster form with simulated keys, mouse clicks, the clipboard and a
 * settings file, and reads the results back from its widgets and its model. Most tests go through
 * Open(), which builds the form on a fresh temporary folder; the last one starts a whole main
 * window and carries a string line from a script into the form and back. Message boxes block the
 * code that opens them, so their answers are armed beforehand with a polling timer. The class is
 * handed to the shared registry under a name, and a main elsewhere creates it from there.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <memory>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/menu_names.h"
#include "editor/text_adjuster_commands.h"
#include "test_registry.h"
#include "tools/text_adjuster/frm_insert_char.h"
#include "tools/text_adjuster/frm_text_adjuster.h"
#include "ui_common/ini_file.h"

namespace korvex {
namespace {

// Presses `button` in the next message box that opens; records its text.
void AnswerNextMessage(QMessageBox::StandardButton button, QString* seen) {
  // Call this just before the click that opens the box: that click does not return until the box
  // is closed, so the answer has to come from a timer running inside the box's own event loop.
  // `seen` must outlive the answer, because the lambda writes through the pointer later.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, button, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // With no message box in front yet, the timer keeps running and looks again 10 ms later.
    if (!box) return;
    *seen = box->text();
    // The text is copied before this click because the click ends the box. `button` must be one
    // the box offers; button() returns null for others.
    box->button(button)->click();
    timer->stop();
    // deleteLater() is used because the timer is still inside its own timeout signal here.
    timer->deleteLater();
  });
  timer->start();
}

// Qt Test runs the private slots as test functions, with init() before each of them. The other
// private members are plain helpers and are not run as tests.
class TextAdjusterTest : public QObject {
  Q_OBJECT

 private:
  // Holds the settings file of the current test. Replacing it in init() deletes the previous
  // folder, so a limit saved by one test does not reach the next.
  std::unique_ptr<QTemporaryDir> dir_;
  QString SettingsPath() const { return dir_->filePath("Settings.ini"); }

  // Shows the form and gives the input box the keyboard. The form reads its settings when it is
  // opened, so a test that needs a stored value must write it before calling this.
  std::unique_ptr<FrmTextAdjuster> Open() {
    auto frm = std::make_unique<FrmTextAdjuster>(SettingsPath(), nullptr);
    frm->show();
    frm->activateWindow();
    // QVERIFY leaves the enclosing function with a plain `return;`, which a function returning a
    // pointer cannot do, hence the void lambda. A failure is recorded, but Open() itself goes on
    // and still returns the form.
    [&] { QVERIFY(QTest::qWaitForWindowActive(frm.get())); }();
    frm->txtToAdjust()->setFocus();
    return frm;
  }
  // Finds a button by its object name; the result is null if the name does not match, and callers
  // use it without a check.
  static QPushButton* Button(FrmTextAdjuster& frm, const char* name) {
    return frm.findChild<QPushButton*>(QString::fromLatin1(name));
  }
  static QString Box(FrmTextAdjuster& frm) { return frm.txtToAdjust()->toPlainText(); }

 private slots:
  void init() { dir_ = std::make_unique<QTemporaryDir>(); }

  void typingWrapsAndConvertCopiesTheStringLine() {
    auto frm = Open();
    QVERIFY(!Button(*frm, "cmdConvert")->isEnabled());
    QVERIFY(!Button(*frm, "cmdClear")->isEnabled());
    QVERIFY(!Button(*frm, "cmdInsert")->isEnabled());
    // The bracketed names shrink to short forms as they are typed, and the wrap counts those: "Hi
    // $player! Your $teamleader waits" is exactly 34 characters, so "at" moves to the next line.
    // The count shown belongs to the caret's line, "at the gate", which is 11.
    QTest::keyClicks(frm->txtToAdjust(), "Hi [player]! Your [team]leader waits at the gate");
    QCOMPARE(Box(*frm), QString("Hi $player! Your $teamleader waits\nat the gate"));
    QCOMPARE(frm->txtCharCount()->text(), QString("11"));
    QCOMPARE(frm->txtCharCount()->palette().color(QPalette::Text), QColor(0, 192, 0));
    QVERIFY(Button(*frm, "cmdConvert")->isEnabled());
    QVERIFY(Button(*frm, "cmdClear")->isEnabled());

    QApplication::clipboard()->setText("before");
    QTest::mouseClick(Button(*frm, "cmdConvert"), Qt::LeftButton);
    // Convert turns the short forms back into brackets, even where letters follow directly as in
    // $teamleader, and writes the line break as a backslash and an n. The same line goes to the
    // field and to the clipboard, replacing "before".
    const QString line = "= Hi [player]! Your [team]leader waits\\nat the gate";
    QCOMPARE(frm->txtSapp()->text(), line);
    QCOMPARE(QApplication::clipboard()->text(), line);
    // Convert goes off once the text has been converted and comes back with the next edit, while
    // Insert waits for a converted line.
    QVERIFY(!Button(*frm, "cmdConvert")->isEnabled());
    QVERIFY(Button(*frm, "cmdInsert")->isEnabled());
    // Insert needs a target as well as a converted line; taking the target away disables it again.
    frm->SetInsertTarget(false);
    QVERIFY(!Button(*frm, "cmdInsert")->isEnabled());

    // One undo takes back a keystroke with the wrap pass it caused.
    frm->txtToAdjust()->moveCursor(QTextCursor::End);
    QTest::keyClicks(frm->txtToAdjust(), "[rival]");
    QVERIFY(Box(*frm).endsWith("gate$rival"));
    QVERIFY(Button(*frm, "cmdConvert")->isEnabled());
    // The closing bracket both enters a character and turns the name into $rival. A single undo
    // must remove the two together, so neither "rival]" nor "$rival" may remain.
    QTest::keyClick(frm->txtToAdjust(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(!Box(*frm).contains("rival]") && !Box(*frm).contains("$rival"), qPrintable(Box(*frm)));
    // The box and the model must hold the same text after an undo too, since an undo changes the
    // box by another path than typing does.
    QCOMPARE(Box(*frm), QString::fromStdU32String(frm->Model().Text()));
  }

  void typingRulesOfTheInputBox() {
    auto frm = Open();
    QPlainTextEdit* box = frm->txtToAdjust();
    QTest::keyClicks(box, "[");
    // A closing bracket straight after the opening one is refused, so "[]" cannot be typed. The
    // Backspace then empties the box for the next case.
    QTest::keyClick(box, Qt::Key_BracketRight);
    QCOMPARE(Box(*frm), QString("["));
    QTest::keyClick(box, Qt::Key_Backspace);
    // A space on a full line starts the next one.
    QTest::keyClicks(box, QString(34, 'a'));
    // The space itself is not kept: 34 letters, a space and "b" give two lines with no blank at
    // the end of the first or the start of the second.
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClicks(box, "b");
    QCOMPARE(Box(*frm), QString(34, 'a') + "\nb");
    // Ctrl+E types "é"; Ctrl with control-character keys types nothing.
    QTest::keyClick(box, Qt::Key_E, Qt::ControlModifier);
    // Ctrl+J and Ctrl+M stand for line feed and carriage return, so either could slip in as a line
    // break if it were not swallowed.
    QTest::keyClick(box, Qt::Key_J, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(Box(*frm), QString(34, 'a') + "\nbé");
    QCOMPARE(frm->txtCharCount()->text(), QString("2"));
  }

  // The limit still counts characters; the hint below shows the caret line's
  // width as each game draws it: a short form as its code, "&" 8 pixels wide on
  // FireRed, 6 on Ruby and 7 on Emerald.
  void theCaretLinesPixelWidthIsShownAsAHint() {
    auto frm = Open();
    // Seven characters of $player and 26 ampersands make 33, inside the limit of 34. In pixels
    // FireRed draws 42 + 26 * 8 = 250, Ruby 42 + 26 * 6 = 198 and Emerald 42 + 26 * 7 = 224. Ruby
    // still fits its 216, yet the hint is red because the other two are too wide.
    QTest::keyClicks(frm->txtToAdjust(), "[player]" + QString(26, u'&'));
    QCOMPARE(frm->txtCharCount()->text(), QString("33"));
    const QLabel* hint = frm->lblPixelWidth();
    QVERIFY2(hint->text().endsWith(" FireRed 250/208, Ruby 198/216, Emerald 224/216"),
             qPrintable(hint->text()));
    QCOMPARE(hint->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(hint->accessibleName(), hint->text());

    QTest::keyClick(frm->txtToAdjust(), Qt::Key_Return);
    QTest::keyClicks(frm->txtToAdjust(), "Hi");
    QVERIFY2(hint->text().endsWith(" FireRed 10/208, Ruby 10/216, Emerald 10/216"),
             qPrintable(hint->text()));
    QVERIFY(hint->palette().color(QPalette::WindowText) != QColor(255, 0, 0));
    // Moving the caret without an edit must refresh the hint as well, so the first line's widths
    // come back.
    frm->txtToAdjust()->moveCursor(QTextCursor::Start);
    QVERIFY(hint->text().endsWith(" FireRed 250/208, Ruby 198/216, Emerald 224/216"));
  }

  void aHugePasteIsCutToTheBoxAndEveryLineFits() {
    auto frm = Open();
    // The 29-character phrase is repeated until the paste passes 100000 characters, and its
    // bracketed name makes the short forms and the wrapping work together with the cut.
    QString paste;
    while (paste.size() < 100000) paste += "Some words [player] and more ";
    QApplication::clipboard()->setText(paste);
    QTest::keyClick(frm->txtToAdjust(), Qt::Key_V, Qt::ControlModifier);
    const QString text = Box(*frm);
    // The length is compared after shortening and wrapping, so the maximum holds for the text in
    // the box and not for the raw paste.
    QCOMPARE(text.size(), qsizetype(kMaxAdjusterText));
    for (const QString& line : text.split('\n')) QVERIFY(line.size() <= 34);
    QCOMPARE(frm->txtToAdjust()->textCursor().position(), text.size());
    // A full box takes no more characters.
    QTest::keyClicks(frm->txtToAdjust(), "xyz");
    QCOMPARE(Box(*frm), text);
  }

  void theLimitIsReadOnOpenWrittenOnCloseAndReflows() {
    // Must come before Open(), as the form takes its limit from the file on opening.
    IniFile(SettingsPath()).Write("TextAdjuster", "TextLimit", QString("40"));
    auto frm = Open();
    QCOMPARE(frm->txtMaxCount()->text(), QString("40"));
    // The guide stands at the end of a 40-character line.
    QTest::keyClicks(frm->txtToAdjust(), QString(40, 'x'));
    const QRect end = frm->txtToAdjust()->cursorRect();
    // The caret's rectangle is relative to the viewport, so it is mapped to the form before it is
    // compared with the guide. One pixel of difference is allowed for rounding.
    const QPoint at = frm->txtToAdjust()->viewport()->mapTo(frm.get(), end.topLeft());
    QVERIFY2(qAbs(frm->Guide()->x() - at.x()) <= 1,
             qPrintable(QString("%1 %2").arg(frm->Guide()->x()).arg(at.x())));
    frm->txtToAdjust()->selectAll();
    QTest::keyClick(frm->txtToAdjust(), Qt::Key_Delete);

    QTest::keyClicks(frm->txtToAdjust(), "The first box");
    QTest::keyClick(frm->txtToAdjust(), Qt::Key_Return);
    QTest::keyClick(frm->txtToAdjust(), Qt::Key_Return);
    QTest::keyClicks(frm->txtToAdjust(), "The second box has more words");
    QPushButton* convert = Button(*frm, "cmdConvert");
    // Converting first turns the button off, so finding it enabled after the new limit shows that
    // the re-flow counted as a change.
    convert->click();
    const QString before_reflow = frm->txtSapp()->text();
    QVERIFY(!convert->isEnabled());
    const int guide_before = frm->Guide()->x();
    QLineEdit* limit = frm->txtMaxCount();
    limit->setFocus();
    limit->selectAll();
    // The limit applies while it is typed, without leaving the field. A re-flow joins the lines,
    // typed blank line included, with single spaces and wraps again: "The first box The" is 17
    // characters and "second" would make it 24, over 20.
    QTest::keyClicks(limit, "20");
    QCOMPARE(frm->Model().Limit(), 20);
    QVERIFY(frm->Guide()->x() < guide_before);
    QCOMPARE(Box(*frm), QString("The first box The\nsecond box has more\nwords"));
    // The re-flowed text is a new input: Convert takes it.
    QVERIFY(convert->isEnabled());
    convert->click();
    QVERIFY(frm->txtSapp()->text() != before_reflow);
    QCOMPARE(QApplication::clipboard()->text(), frm->txtSapp()->text());

    // Letters give the limit back; "5" held on leaving becomes 10.
    limit->setFocus();
    limit->selectAll();
    QTest::keyClicks(limit, "a");
    QCOMPARE(limit->text(), QString("20"));
    limit->selectAll();
    QTest::keyClicks(limit, "5");
    // Moving the focus away is what corrects a value that is too small; until then the 5 may stay
    // in the field.
    frm->txtToAdjust()->setFocus();
    QCOMPARE(limit->text(), QString("10"));
    QCOMPARE(frm->Model().Limit(), 10);
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    QVERIFY(!frm->isVisible());
    // The fallback is empty, so a limit that was not written on closing fails the comparison.
    QCOMPARE(IniFile(SettingsPath()).Read("TextAdjuster", "TextLimit", ""), QString("10"));
  }

  void clearAsksFirst() {
    auto frm = Open();
    QTest::keyClicks(frm->txtToAdjust(), "Keep me");
    QString seen;
    // Armed before the click, which does not return until the question is answered. No must leave
    // the text alone.
    AnswerNextMessage(QMessageBox::No, &seen);
    QTest::mouseClick(Button(*frm, "cmdClear"), Qt::LeftButton);
    QCOMPARE(seen, QString("Are you sure?"));
    QCOMPARE(Box(*frm), QString("Keep me"));
    // Gives the form a converted line, so that Yes has a result field to empty and an Insert
    // button to turn off.
    Button(*frm, "cmdConvert")->click();
    AnswerNextMessage(QMessageBox::Yes, &seen);
    QTest::mouseClick(Button(*frm, "cmdClear"), Qt::LeftButton);
    QCOMPARE(Box(*frm), QString());
    QCOMPARE(frm->txtSapp()->text(), QString());
    QVERIFY(!Button(*frm, "cmdClear")->isEnabled());
    QVERIFY(!Button(*frm, "cmdInsert")->isEnabled());
    QCOMPARE(frm->txtCharCount()->text(), QString("0"));
  }

  void contextMenuAndSpecialCharacters() {
    auto frm = Open();
    QTest::keyClicks(frm->txtToAdjust(), "Caf");
    // Declared after frm and so destroyed before it. A widget deleted on its own leaves its
    // parent's list, so the form cannot delete the menu a second time.
    std::unique_ptr<QMenu> menu(frm->BuildContextMenu(frm.get()));
    // Captures `menu` by reference, so after the reset below the same lambda searches the new
    // menu.
    const auto item = [&](const char* name) {
      return menu->findChild<QAction*>(QString::fromLatin1(name));
    };
    QVERIFY(item("mnuAdjusterUndo")->isEnabled());
    QVERIFY(item("mnuAdjusterCut")->isEnabled());
    QVERIFY(item("mnuAdjusterSelectAll")->isEnabled());
    QCOMPARE(item("mnuAdjusterInsertChar")->text(), QString("Insert Special Char"));
    // Returns with the dialog still open, so the dialog does not block and the test can work in it
    // directly.
    item("mnuAdjusterInsertChar")->trigger();
    FrmInsertChar* chars = frm->InsertCharDialog();
    QVERIFY(chars && chars->isVisible());
    QCOMPARE(chars->windowTitle(), QString("Special Characters"));
    QCOMPARE(chars->lstChars()->count(), 46);
    QCOMPARE(chars->lstChars()->item(17)->text(), QString("Œ "));
    // Each row holds its letter's ink, accents and cedillas, with the line
    // centred in the row as the list draws it.
    const QFontMetrics metrics = chars->lstChars()->fontMetrics();
    for (int row = 0; row < chars->lstChars()->count(); ++row) {
      const QRect cell = chars->lstChars()->visualItemRect(chars->lstChars()->item(row));
      // tightBoundingRect() measures from the baseline, with negative values above it, so the
      // baseline is worked out first. In a 20-pixel row with a 16-pixel font height and an ascent
      // of 12, it lies 2 + 12 = 14 below the row's top.
      const int baseline = cell.top() + (cell.height() - metrics.height()) / 2 + metrics.ascent();
      const QRect ink = metrics.tightBoundingRect(FrmInsertChar::Characters().mid(row, 1));
      QVERIFY2(cell.top() <= baseline + ink.top() && baseline + ink.bottom() <= cell.bottom(),
               qPrintable(FrmInsertChar::Characters().mid(row, 1)));
    }
    // Rows follow the order of Characters(), so an index in that string is also a row number.
    chars->lstChars()->setCurrentRow(FrmInsertChar::Characters().indexOf(u'é'));
    chars->findChild<QPushButton*>("cmdInsert")->click();
    QVERIFY(!chars->isVisible());
    QCOMPARE(Box(*frm), QString("Café"));
    frm->txtToAdjust()->selectAll();
    // Built again while the whole text is selected, since the earlier menu was made before the
    // selection existed.
    menu.reset(frm->BuildContextMenu(frm.get()));
    QVERIFY(!item("mnuAdjusterSelectAll")->isEnabled());
  }

  void everyControlHasAnAccessibleName() {
    auto frm = Open();
    for (QWidget* w : frm->findChildren<QWidget*>()) {
      // The prefixes pick out the form's own controls; Qt's inner widgets, such as viewports and
      // scroll bars, carry other names and are passed over.
      if (w->objectName().startsWith("txt") || w->objectName().startsWith("cmd") ||
          w->objectName().startsWith("lbl"))
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }
    FrmInsertChar chars(nullptr);
    for (QWidget* w : chars.findChildren<QWidget*>()) {
      if (w->objectName().startsWith("lst") || w->objectName().startsWith("cmd"))
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }
  }

  // The main window: Tools > Text Adjuster, Ctrl+Shift+A and Insert.
  void aDocumentsStringLineGoesThereAndBack() {
    // A static setting, so it is made before the main window creates its first document.
    FrmIvrelIDE::SetTemplateFolder(dir_->filePath("templates"));
    FrmMain main(SettingsPath());
    main.show();
    main.Start({});
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(main.Action(menu::kTextAdjuster)->isEnabled());
    FrmIvrelIDE* doc = main.ActiveDocument();
    CodeEdit* code = doc->txtCode();
    code->setFocus();
    QTest::keyClicks(code, "#org @t");
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyClicks(code, "= Hello\\pWorld");
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyClicks(code, "end");
    // Block 1 is the string line, the second of three. The shortcut works on the caret's line, so
    // the caret is put there first.
    QTextCursor caret(code->document()->findBlockByNumber(1));
    code->setTextCursor(caret);
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    FrmTextAdjuster* frm = main.TextAdjusterTool()->Window();
    QVERIFY(frm && frm->isVisible());
    QCOMPARE(frm->txtToAdjust()->toPlainText(), QString("Hello\n\nWorld"));
    // The editor selects the whole string line, which marks what Insert will replace later.
    QCOMPARE(code->textCursor().selectedText(), QString("= Hello\\pWorld"));

    frm->txtToAdjust()->moveCursor(QTextCursor::End);
    QTest::keyClicks(frm->txtToAdjust(), ", [player]");
    // The main window's keys stay there: Ctrl+M typed here leaves its menu bar.
    QVERIFY(QTest::qWaitForWindowActive(frm));
    frm->txtToAdjust()->setFocus();
    QTest::keyClick(frm->txtToAdjust(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(main.menuBar()->isVisible());
    QVERIFY(main.Action(menu::kMenuBar)->isChecked());
    frm->findChild<QPushButton*>("cmdConvert")->click();
    frm->findChild<QPushButton*>("cmdInsert")->click();
    // The model separates lines with U+2029, so value(1) is the second line; value() gives an
    // empty string if that line is missing. The blank line in the box has become \p again.
    QCOMPARE(doc->Model()->Text().split(QChar(0x2029)).value(1),
             QString("= Hello\\pWorld, [player]"));
    // Typing goes on in the document, where the main window's keys work again.
    QTRY_VERIFY(code->hasFocus());
    QTest::keyClick(code, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(!main.menuBar()->isVisible());
    QTest::keyClick(code, Qt::Key_M, Qt::ControlModifier);
    QVERIFY(main.menuBar()->isVisible());
    // The insert is a single step in the document's history, so one undo restores the old string
    // line.
    doc->Undo();
    QCOMPARE(doc->Model()->Text().split(QChar(0x2029)).value(1), QString("= Hello\\pWorld"));

    // An open Text Adjuster with text keeps it; its caret goes to the end.
    const QString kept = frm->txtToAdjust()->toPlainText();
    frm->txtToAdjust()->moveCursor(QTextCursor::Start);
    code->setTextCursor(QTextCursor(code->document()->findBlockByNumber(1)));
    // The caret is on a string line again, but the open form already has text: that text must not
    // be overwritten, and the same window is reused.
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(main.TextAdjusterTool()->Window(), frm);
    QCOMPARE(frm->txtToAdjust()->toPlainText(), kept);
    QCOMPARE(frm->txtToAdjust()->textCursor().position(), kept.size());

    // Not a string line: nothing happens.
    frm->close();
    code->setTextCursor(QTextCursor(code->document()->findBlockByNumber(0)));
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // After closing, the window may be gone or just hidden, and both are accepted. From here on
    // Window() is asked afresh instead of using `frm`.
    QVERIFY(!main.TextAdjusterTool()->Window() || !main.TextAdjusterTool()->Window()->isVisible());
    // Unlike the shortcut on a line that is no string, the menu action opens the form anyway, with
    // an empty box.
    main.Action(menu::kTextAdjuster)->trigger();
    QVERIFY(main.TextAdjusterTool()->Window()->isVisible());
    QCOMPARE(main.TextAdjusterTool()->Window()->txtToAdjust()->toPlainText(), QString());
    main.TextAdjusterTool()->Window()->close();
  }
};

// Registers the class during static initialisation, before main runs. The name is a map key, so it
// must be unique: a second class under the same name would replace this one.
KORVEX_TOOLS_TEST(TextAdjusterTest, "text_adjuster")

}  // namespace
}  // namespace korvex

#include "text_adjuster_test.moc"
