// The quick-info box over a real document in a real main window, and the
// Command Help window opened from the Help menu and by F1.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include "editor/code_edit.h"
#include "editor/document_commands.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/menu_names.h"
#include "editor/quick_info_box.h"
#include "support/window_fixture.h"
#include "tools/command_help/frm_help.h"

using namespace korvex;

// Drives a real editor through key and mouse events and reads the result back from the box's
// labels, position and timer, and from the help window. Before each test init() builds the fixture
// and waits for the editor to take focus, and cleanup() tears it down afterwards. The accessors go
// through the shared fixture_ at every call, so no widget pointer outlives its test.
class QuickInfoTest : public QObject {
  Q_OBJECT

 private:
  CodeEdit* Code() const { return fixture_.Doc()->txtCode(); }
  QuickInfoBox* Box() const { return fixture_.Doc()->picQuickInfo(); }
  // Sends one key event per character, so the editor sees every space as it is typed. Text set
  // with setPlainText() gets no such events, which is why tests using it type a final space or
  // press F1.
  void Type(const QString& text) { QTest::keyClicks(Code(), text); }
  static bool IsBold(const QLabel* label) { return label->font().bold(); }
  FrmHelp* Help() const { return fixture_.window->DocCommands()->CommandHelp(); }

 private slots:
  void init() {
    fixture_.Init();
    Code()->setFocus();
    // Focus arrives through the event loop, hence the retrying check.
    QTRY_VERIFY(Code()->hasFocus());
  }
  void cleanup() { fixture_.Cleanup(); }

  void gameNotesStandUnderTheParametersNeverBold() {
    Type(QStringLiteral("cleartrainerflag "));
    QVERIFY(Box()->isVisible());
    QCOMPARE(Box()->LinesShown(), 2);
    QCOMPARE(Box()->lblParams(0)->text(), QStringLiteral("Trainer #"));
    QCOMPARE(Box()->lblParams(1)->text(),
             QStringLiteral("Game note: In the games this command sets the trainer's flag; the "
                            "name is kept for existing scripts."));
    QVERIFY(IsBold(Box()->lblParams(0)));
    Type(QStringLiteral("0x1 "));
    // The second space moves past the single parameter. The note is next in the list, yet must not
    // be taken for a second parameter and turn bold.
    QVERIFY(!IsBold(Box()->lblParams(0)) && !IsBold(Box()->lblParams(1)));
  }

  // Follows the bold mark as spaces are typed: one space after msgbox marks label 0, a second
  // marks label 1, a third marks neither.
  void typingAStatementShowsItsParameters() {
    Type(QStringLiteral("msgbox"));
    QVERIFY(!Box()->Shown());
    Type(QStringLiteral(" "));
    QVERIFY(Box()->isVisible());
    QCOMPARE(Box()->LinesShown(), 2);
    QCOMPARE(Box()->lblParams(0)->text(), QStringLiteral("Pointer to load into memory"));
    QCOMPARE(Box()->lblParams(1)->text(), QStringLiteral("Message type"));
    QVERIFY(IsBold(Box()->lblParams(0)));
    QVERIFY(!IsBold(Box()->lblParams(1)));
    QVERIFY(!Box()->lblParams(2)->isVisible());
    // Two lines shown, so 2 x 10000 ms.
    QCOMPARE(Box()->tmrQuickInfo()->interval(), 20000);
    QVERIFY(Box()->tmrQuickInfo()->isActive());
    // Below the caret line, at the caret.
    const QRect caret = Code()->cursorRect();
    // cursorRect() is in viewport coordinates while the box is placed in the document widget's, so
    // the caret must be mapped before the two can be compared.
    const QPoint caret_in_doc = Code()->viewport()->mapTo(fixture_.Doc(), caret.topLeft());
    QVERIFY(Box()->y() > caret_in_doc.y() + caret.height() / 2);
    // Line numbers are on: right of the caret by one and a half number widths.
    QVERIFY(fixture_.A(menu::kLineNumbers)->isChecked());
    // The cast drops the fraction, and the exact comparison below depends on that: a width of 29
    // gives 43.5, so 43 pixels.
    const int shift = static_cast<int>(
        1.5 * QFontMetrics(Code()->font()).horizontalAdvance(QStringLiteral("0001")));
    QCOMPARE(Box()->x(), caret_in_doc.x() + shift);

    Type(QStringLiteral("@hello "));
    QVERIFY(!IsBold(Box()->lblParams(0)));
    QVERIFY(IsBold(Box()->lblParams(1)));
    // More words than parameters: still shown, nothing bold.
    Type(QStringLiteral("0x6 "));
    QVERIFY(Box()->isVisible());
    QVERIFY(!IsBold(Box()->lblParams(0)) && !IsBold(Box()->lblParams(1)));

    QTest::keyClick(Code(), Qt::Key_Return);
    QVERIFY(!Box()->isVisible());
    QVERIFY(!Box()->tmrQuickInfo()->isActive());
    // Letters while hidden do not bring it back; a space does.
    Type(QStringLiteral("setvar 0x8000"));
    QVERIFY(Box()->isVisible());
    // Moving the caret hides the box. End then returns to the end of the line, so the 0 typed next
    // shows that a space already in the line is not enough to bring the box back.
    QTest::keyClick(Code(), Qt::Key_Left);
    QVERIFY(!Box()->isVisible());
    QTest::keyClick(Code(), Qt::Key_End);
    Type(QStringLiteral("0"));
    QVERIFY(!Box()->isVisible());
  }

  void everyCauseHidesTheBox() {
    // Each time on a new line of its own: a second space on the same line
    // would be more words than parameters, which shows no hidden box.
    const auto show = [this] {
      // End comes first because the caret may stand anywhere, for example in the first line after
      // the mouse click below; Return would otherwise split that line.
      QTest::keyClick(Code(), Qt::Key_End);
      QTest::keyClick(Code(), Qt::Key_Return);
      Type(QStringLiteral("lock "));
      return Box()->isVisible();
    };
    QVERIFY2(show(), qPrintable(Code()->textCursor().block().text()));
    QCOMPARE(Box()->lblParams(0)->text(), QStringLiteral("No parameters required"));
    // The timer: ten seconds a line.
    QCOMPARE(Box()->tmrQuickInfo()->interval(), 10000);
    // Restarting with 1 ms replaces the 10000 ms interval, so the real timeout does the hiding
    // without a long wait.
    Box()->tmrQuickInfo()->start(1);  // its time run out
    QTRY_VERIFY(!Box()->isVisible());

    QVERIFY2(show(), qPrintable(Code()->textCursor().block().text()));
    QTest::mouseDClick(Box(), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(!Box()->isVisible());

    QVERIFY2(show(), qPrintable(Code()->textCursor().block().text()));
    QTest::mousePress(Code()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(Code()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!Box()->isVisible());

    QVERIFY2(show(), qPrintable(Code()->textCursor().block().text()));
    fixture_.Doc()->Undo();
    QVERIFY(!Box()->isVisible());

    // clearFocus() has an effect only on a widget that holds focus, so make sure the editor does.
    Code()->setFocus();
    QVERIFY2(show(), qPrintable(Code()->textCursor().block().text()));
    Code()->clearFocus();
    QVERIFY(!Box()->isVisible());
  }

  void nearTheBottomTheBoxOpensAboveTheCaret() {
    // At this height 200 lines cannot fit, so the last visible line lies near the lower edge.
    fixture_.Doc()->resize(fixture_.Doc()->width(), 300);
    QString lines;
    for (int i = 0; i < 200; ++i) lines += QStringLiteral("end\n");
    Code()->setPlainText(lines);
    // The last line on screen.
    const int last = Code()->VisibleBlocks().second;
    fixture_.Doc()->SetCaretPos(last + 1, 1);
    QTest::keyClick(Code(), Qt::Key_End);
    Type(QStringLiteral(" "));
    QVERIFY(Box()->isVisible());
    const QPoint caret_in_doc =
        Code()->viewport()->mapTo(fixture_.Doc(), Code()->cursorRect().topLeft());
    // bottom() is the last row inside the box: at y 100 and height 20 it is 119, which passes for
    // a caret top of 120.
    QVERIFY2(Box()->geometry().bottom() < caret_in_doc.y(),
             qPrintable(QStringLiteral("box bottom %1, caret top %2")
                            .arg(Box()->geometry().bottom())
                            .arg(caret_in_doc.y())));
  }

  void theOptionSwitchesItOff() {
    QAction* option = fixture_.A(menu::kInlineHelp);
    QVERIFY(option->isChecked());
    option->trigger();
    QVERIFY(!option->isChecked());
    Type(QStringLiteral("msgbox "));
    QVERIFY(!Box()->isVisible());
    option->trigger();
    // Without line numbers the box starts right at the caret.
    fixture_.A(menu::kLineNumbers)->trigger();
    // The line already reads "msgbox ", so this space begins the second parameter, which still
    // shows a hidden box.
    Type(QStringLiteral("@x "));
    QVERIFY(Box()->isVisible());
    QCOMPARE(Box()->x(),
             Code()->viewport()->mapTo(fixture_.Doc(), Code()->cursorRect().topLeft()).x());
  }

  void hugeLinesNeitherHangNorCrash() {
    Code()->setPlainText(QString(1024, u' '));
    QTest::keyClick(Code(), Qt::Key_End);
    Type(QStringLiteral(" "));
    QVERIFY(!Box()->isVisible());
    // "setvar " takes 7 characters, so the first 1024 end after 1017 of the x's, and the space
    // typed below falls far beyond them.
    Code()->setPlainText(QStringLiteral("setvar ") + QString(10000, u'x'));
    QTest::keyClick(Code(), Qt::Key_End);
    Type(QStringLiteral(" "));
    QVERIFY(Box()->isVisible());  // the first 1024 characters hold one space
    QTest::keyClick(Code(), Qt::Key_F1);
    QCOMPARE(Help()->CurrentEntry(), 0x16);
  }

  void helpMenuAndF1OpenTheCommandHelp() {
    QAction* item = fixture_.A(menu::kCommandHelp);
    QVERIFY(item->isEnabled());
    item->trigger();
    QVERIFY(Help()->isVisible());
    QCOMPARE(Help()->CurrentEntry(), 0);
    QCOMPARE(Help()->parentWidget(), fixture_.window.get());
    // Hidden again so that the next visibility check proves F1 opened it.
    Help()->hide();

    Code()->setPlainText(QStringLiteral("#org 0x800000\nmessage @text 0x6\nend\n"));
    fixture_.Doc()->SetCaretPos(2, 5);
    Code()->setFocus();
    QTest::keyClick(Code(), Qt::Key_F1);
    QVERIFY(Help()->isVisible());
    // Both names share one entry, so message leads to the same number as msgbox.
    QCOMPARE(Help()->CurrentEntry(), 228);  // msgbox
    QCOMPARE(Help()->lblCommand()->text(), QStringLiteral("msgbox, message"));
    // F1 typed nothing into the text.
    QCOMPARE(Code()->document()->findBlockByNumber(1).text(), QStringLiteral("message @text 0x6"));

    // Coming after 228, this shows that F1 on the #org line goes to entry 0 and does not keep the
    // previous one.
    fixture_.Doc()->SetCaretPos(1, 1);
    QTest::keyClick(Code(), Qt::Key_F1);
    QCOMPARE(Help()->CurrentEntry(), 0);
    fixture_.Doc()->SetCaretPos(4, 1);  // the empty last line
    QTest::keyClick(Code(), Qt::Key_F1);
    QCOMPARE(Help()->CurrentEntry(), 0);
  }

 private:
  WindowFixture fixture_;
};

QTEST_MAIN(QuickInfoTest)
#include "quick_info_test.moc"
