// Goto Line: the digits the box takes, its corrections, the caret move, and
// the window in the main window following the document's text.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/menu_names.h"
#include "editor/search_windows.h"
#include "editor/support/window_fixture.h"
#include "test_registry.h"
#include "tools/goto_line/frm_goto.h"

namespace korvex {
namespace {

// Joins with U+2029, the paragraph separator Qt turns into text blocks, and puts none after the
// last line, so Lines(250) makes exactly 250 blocks. Lines(0) is an empty string.
QString Lines(int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i) lines << QStringLiteral("line %1").arg(i);
  return lines.join(QChar(u'\u2029'));
}

class GotoLineTest : public QObject {
  Q_OBJECT

 private slots:
  // "shown" is the box text after correction. "ok" is expected both from OkEnabled() and as the
  // result of Go().
  void theBoxTakesTheLineCountsDigitsAndCorrectsWhatIsTyped_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("ok");
    QTest::newRow("in range") << 250 << "120"
                              << "120" << true;
    // 999 has as many digits as 250, so nothing is cut and the value itself is brought down to the
    // count.
    QTest::newRow("above the count") << 250 << "999"
                                     << "250" << true;
    QTest::newRow("zero") << 250 << "0"
                          << "1" << true;
    QTest::newRow("zeros") << 250 << "000"
                           << "1" << true;
    // The cut to three digits comes first: 1234 becomes 123, which is in range. Limiting the value
    // first would give 250.
    QTest::newRow("more digits than the count has") << 250 << "1234"
                                                    << "123" << true;
    QTest::newRow("empty") << 250 << ""
                           << "" << false;
    // An empty document still has one line to go to, so 5 is corrected to 1 and OK stays enabled.
    QTest::newRow("empty document") << 0 << "5"
                                    << "1" << true;
  }
  void theBoxTakesTheLineCountsDigitsAndCorrectsWhatIsTyped() {
    QFETCH(int, lines);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, ok);
    FrmIvrelIDE doc;
    doc.ReplaceText(Lines(lines));
    GotoLineModel model;
    model.SetDocument(DocumentAccess(doc.Model(), doc.txtCode()));
    model.Refresh();
    // The digit limit is the length of the line count, taken as at least 1: 250 gives 3, an empty
    // document gives 1.
    QCOMPARE(model.MaxDigits(), int(QString::number(std::max(lines, 1)).size()));
    QCOMPARE(model.BoxText(), QStringLiteral("1"));
    model.Edit(typed);
    QCOMPARE(model.BoxText(), shown);
    QCOMPARE(model.OkEnabled(), ok);
    QCOMPARE(model.Go(), ok);
    if (ok) {
      const QTextCursor c = doc.txtCode()->textCursor();
      QVERIFY(!c.hasSelection());
      QCOMPARE(c.blockNumber() + 1, shown.toInt());
      QCOMPARE(c.positionInBlock(), 0);
    }
  }

  void ctrlGMovesTheCaretAndTheWindowFollowsTheText() {
    WindowFixture f;
    f.Init();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QVERIFY(f.A(menu::kGoto)->isEnabled());
    FrmIvrelIDE* doc = f.Doc();
    doc->txtCode()->setPlainText(Lines(250));
    // The caret goes to the last line because the window opens with the caret's line in its box,
    // here 250, selected so that typing replaces it.
    doc->txtCode()->moveCursor(QTextCursor::End);
    QTest::keyClick(doc->txtCode(), Qt::Key_G, Qt::ControlModifier);
    FrmGoto* frm = f.window->Searches()->GotoWindow();
    QVERIFY(frm && frm->isVisible());
    QLineEdit* box = frm->txtLineNum();
    QCOMPARE(box->text(), QStringLiteral("250"));
    QCOMPARE(box->selectedText(), QStringLiteral("250"));
    QCOMPARE(box->maxLength(), 3);
    QCOMPARE(box->accessibleName(), QStringLiteral("Line number"));

    // A longer text takes more digits.
    doc->txtCode()->appendPlainText(Lines(800));
    // The appended text starts a new paragraph, so the count is 250 + 800 = 1050. The window is
    // open all the while and must take the fourth digit without being reopened.
    QCOMPARE(box->maxLength(), 4);

    box->setFocus();
    box->selectAll();
    // The x is dropped. 9999 fits the four digits but exceeds the count, so it becomes 1050.
    QTest::keyClicks(box, "x9999");
    QCOMPARE(box->text(), QStringLiteral("1050"));
    box->selectAll();
    QTest::keyClicks(box, "12");
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!frm->isVisible());
    const QTextCursor c = doc->txtCode()->textCursor();
    QCOMPARE(c.blockNumber(), 11);
    QCOMPARE(c.positionInBlock(), 0);
    QVERIFY(!c.hasSelection());
    f.Cleanup();
  }
};

KORVEX_TOOLS_TEST(GotoLineTest, "goto_line")

}  // namespace
}  // namespace korvex

#include "goto_line_test.moc"
