// Find and Replace over real documents: the search step, counting, Replace,
// Replace All as one undo step, Cancel, the opening and activation rules; and
// the window's wiring in the main window.
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/menu_names.h"
#include "editor/search_windows.h"
#include "editor/status_panels.h"
#include "editor/support/window_fixture.h"
#include "test_registry.h"
#include "tools/find_replace/frm_find.h"

namespace korvex {
namespace {

// A document with a text and a model over it that records its messages.
struct Bench {
  // Declared before the model, which works on this document: members are destroyed in reverse
  // order, so the model goes first.
  FrmIvrelIDE doc;
  FindReplaceModel model;
  QStringList messages;
  // Called whenever a run lets the user interface work. A test may set it after construction,
  // since the hook looks it up at each call.
  std::function<void()> on_turn;

  // The order matters: the text goes in before the model gets the document, the boxes are filled
  // next, and Activated comes last to take the search position from the caret. Setting the text
  // counts as one entry, so the tests below start from StackIndex 1. The hooks hold this object's
  // address, so a Bench must not be copied or moved.
  explicit Bench(const QString& text, const QString& find, const QString& replace = {},
                 bool match_case = false) {
    doc.ReplaceText(text);
    model.SetDocument(DocumentAccess(doc.Model(), doc.txtCode()));
    model.SetHooks({.message = [this](const QString& m) { messages << m; },
                    .let_ui_run =
                        [this] {
                          // Calling an empty std::function throws, and most tests set none.
                          if (on_turn) on_turn();
                        }});
    model.SetFindText(find);
    model.SetReplaceText(replace);
    model.SetMatchCase(match_case);
    model.Activated();  // the caret stands at the start
  }
  QString Text() { return doc.Model()->Text(); }
  // The selection's start, counted from 1, and its length.
  QPair<int, int> Selection() const {
    const QTextCursor c = doc.txtCode()->textCursor();
    // QTextCursor counts from 0 but the model counts from 1: the second "ab" of "ab ab" begins at
    // 3 and is given as 4. Without a selection the length is 0.
    return {c.selectionStart() + 1, c.selectionEnd() - c.selectionStart()};
  }
};

const QString kRestart =
    QStringLiteral("No more recurrences found.\nRestarting search at the beginning.");
const QString kDoesNotOccur = QStringLiteral("The specified string does not occur in the text.");

class FindReplaceTest : public QObject {
  Q_OBJECT

 private slots:
  void findNextSelectsEachMatchThenRestarts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<QList<int>>("starts");  // selection starts, one per Find Next
    QTest::addColumn<int>("restart_at");     // the press that shows the restart message
    QTest::addColumn<int>("count");          // non-overlapping occurrences
    // The paragraph separator counts as one character, so the third match begins at 7. The fourth
    // press wraps round to 1.
    QTest::newRow("three matches") << "ab ab\u2029ab"
                                   << "ab" << false << QList<int>{1, 4, 7, 1} << 4 << 3;
    // Find Next moves on by a single character and so stops at 1, 2 and 3, while counting steps
    // over whole matches and gives 2.
    QTest::newRow("overlapping") << "aaaa"
                                 << "aa" << false << QList<int>{1, 2, 3, 1} << 4 << 2;
    QTest::newRow("case folded") << "xAB aB"
                                 << "Ab" << false << QList<int>{2, 5, 2} << 3 << 2;
    // Only the "aB" at 5 has the right case, so the second press restarts and selects the same
    // match again.
    QTest::newRow("match case") << "xAB aB"
                                << "aB" << true << QList<int>{5, 5} << 2 << 1;
  }
  void findNextSelectsEachMatchThenRestarts() {
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, match_case);
    QFETCH(QList<int>, starts);
    QFETCH(int, restart_at);
    QFETCH(int, count);
    Bench b(text, find, {}, match_case);
    for (int press = 1; press <= starts.size(); ++press) {
      b.model.FindNext();
      // The press that restarts both shows its message and selects a match, so the selection is
      // checked on every press.
      QCOMPARE(b.Selection(), qMakePair(starts[press - 1], int(find.size())));
      // No message before the restart and one from then on. In every row the restart is the last
      // press.
      QCOMPARE(b.messages.size(), press < restart_at ? 0 : 1);
    }
    QCOMPARE(b.messages, QStringList{kRestart});
    QCOMPARE(b.model.Occurrences(), count);
  }

  void replaceAllReplacesEachOriginalOccurrenceOnce_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    const QString three = QStringLiteral("Search completed. 3 replacements were made.");
    QTest::newRow("ab by x") << "ab-ab\u2029ab"
                             << "ab"
                             << "x"
                             << "x-x\u2029x" << three;
    // The inserted "aa" holds the search text itself. Only matches of the original text are
    // replaced, or the run would keep finding its own output.
    QTest::newRow("a by aa") << "a-a"
                             << "a"
                             << "aa"
                             << "aa-aa"
                             << "Search completed. 2 replacements were made.";
    // The two matches after x touch each other, so once the first is removed the second must not
    // be skipped.
    QTest::newRow("empty replace, adjacent") << "xababyab"
                                             << "ab"
                                             << ""
                                             << "xy" << three;
    // Also covers the singular wording, and a match found without regard to case.
    QTest::newRow("one") << "hello"
                         << "HE"
                         << "J"
                         << "Jllo"
                         << "Search completed. 1 replacement was made.";
    // Five letters hold two whole matches and one letter left over: "aa", "aa", "a" becomes "bba".
    QTest::newRow("non-overlapping") << "aaaaa"
                                     << "aa"
                                     << "b"
                                     << "bba"
                                     << "Search completed. 2 replacements were made.";
    QTest::newRow("find longer than the text") << "ab"
                                               << "abc"
                                               << "x"
                                               << "ab" << kDoesNotOccur;
  }
  void replaceAllReplacesEachOriginalOccurrenceOnce() {
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(QString, result);
    QFETCH(QString, message);
    Bench b(text, find, replace);
    b.model.ReplaceAll();
    QCOMPARE(b.Text(), result);
    QCOMPARE(b.messages, QStringList{message});
    QCOMPARE(b.doc.Model()->Text(), result);  // the document's model follows the box
  }

  void aStringThatDoesNotOccurIsReportedByEveryCommand() {
    for (auto command :
         {&FindReplaceModel::FindNext, &FindReplaceModel::Replace, &FindReplaceModel::ReplaceAll}) {
      Bench b(QStringLiteral("some text"), QStringLiteral("zz"), QStringLiteral("y"));
      (b.model.*command)();
      QCOMPARE(b.messages, QStringList{kDoesNotOccur});
      QCOMPARE(b.Text(), QStringLiteral("some text"));
      // Still the entry from filling the document: a command that finds nothing must not leave an
      // empty undo step.
      QCOMPARE(b.doc.Model()->StackIndex(), 1);
    }
  }

  void replaceAndReplaceAllAreOneUndoStepEach() {
    Bench b(QStringLiteral("ab ab ab ab"), QStringLiteral("ab"), QStringLiteral("xyz"));
    QVERIFY(!b.doc.Model()->CanUndo());
    b.model.FindNext();
    QCOMPARE(b.Selection(), qMakePair(1, 2));
    // Replace takes the selected match and selects the next one.
    b.model.Replace();
    // The new text is one character longer, so the next match moves from 4 to 5.
    QCOMPARE(b.Text(), QStringLiteral("xyz ab ab ab"));
    QCOMPARE(b.Selection(), qMakePair(5, 2));
    QCOMPARE(b.doc.Model()->StackIndex(), 2);
    QVERIFY(b.doc.Model()->CanUndo());
    b.model.ReplaceAll();
    QCOMPARE(b.Text(), QStringLiteral("xyz xyz xyz xyz"));
    // Three replacements add one step, from 2 to 3, and the single Undo below takes all three
    // back.
    QCOMPARE(b.doc.Model()->StackIndex(), 3);
    b.doc.Undo();
    QCOMPARE(b.Text(), QStringLiteral("xyz ab ab ab"));
    b.doc.Undo();
    QCOMPARE(b.Text(), QStringLiteral("ab ab ab ab"));
    QVERIFY(!b.doc.Model()->CanUndo());
  }

  void cancelStopsALongReplaceAllKeepingWhatWasDone() {
    // Built from the model's own constant, so the run lasts several turns whatever its value is.
    const int matches = FindReplaceModel::kMatchesPerTurn * 4;
    QString text;
    for (int i = 0; i < matches; ++i) text += QStringLiteral("ab\u2029");
    Bench b(text, QStringLiteral("ab"), QStringLiteral("c"));
    int turns = 0;
    b.on_turn = [&] {
      // The second turn comes after kMatchesPerTurn matches, so exactly that many are replaced
      // before Cancel takes effect.
      if (++turns == 2) b.model.Cancel();  // the first turn comes before any match
    };
    QList<int> progress;
    // Replaces the hooks that the constructor set, so the message hook has to be given again. The
    // lambdas refer to local variables, which outlive the run.
    b.model.SetHooks({.message = [&](const QString& m) { b.messages << m; },
                      .show_progress = [&](int maximum) { progress << -maximum; },
                      .progress = [&](int value) { progress << value; },
                      .hide_progress = [&] { progress << 0; },
                      .let_ui_run = [&] { b.on_turn(); }});
    b.model.ReplaceAll();
    const int done = FindReplaceModel::kMatchesPerTurn;
    // The bar opens with the full count, stands at the first turn's matches in both reports, and
    // is hidden even though the run was cancelled.
    QCOMPARE(progress, (QList<int>{-matches, done, done, 0}));
    QCOMPARE(b.Text().count(u'c'), done);
    QCOMPARE(b.Text().count(QStringLiteral("ab")), matches - done);
    // After a cancel the message gives no number of replacements.
    QCOMPARE(b.messages, QStringList{QStringLiteral("Search completed.")});
    // The partial work is one undo step as well, so one Undo restores the whole text.
    QCOMPARE(b.doc.Model()->StackIndex(), 2);
    b.doc.Undo();
    QCOMPARE(b.Text(), text);
  }

  void aTextChangedDuringTheRunIsLeftAlone() {
    const int matches = FindReplaceModel::kMatchesPerTurn * 2;
    QString text;
    for (int i = 0; i < matches; ++i) text += QStringLiteral("ab ");
    Bench b(text, QStringLiteral("ab"), QStringLiteral("c"));
    int turns = 0;
    b.on_turn = [&] {
      // A text cursor can change the document even while the box refuses typing, so this stands
      // for a change from elsewhere during the run.
      if (++turns == 2) b.doc.txtCode()->textCursor().insertText(QStringLiteral("typed"));
    };
    b.model.ReplaceAll();
    // Neither the search text nor "typed" holds a c, so a single c would mean that a replacement
    // was written over the changed text.
    QVERIFY(!b.Text().contains(u'c'));
    QVERIFY(b.Text().contains(QStringLiteral("typed")));
    // However the run ends, the user must be able to type again.
    QVERIFY(!b.doc.txtCode()->isReadOnly());
  }

  // The caret's end of the selection decides, not the anchor's, and only its own line is used.
  // From 5 to 11 the selection crosses the break at 7, which leaves "thr" from the caret's line,
  // which begins at 8.
  void theFindBoxIsFilledFromTheSelection_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    // "one two\u2029three four"
    QTest::newRow("left to right") << 4 << 7 << "two";
    QTest::newRow("right to left") << 7 << 4 << "two";
    QTest::newRow("over a line break") << 5 << 11 << "thr";
    QTest::newRow("longer than the caret's line") << 0 << 18 << "three four";
  }
  void theFindBoxIsFilledFromTheSelection() {
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    Bench b(QStringLiteral("one two\u2029three four"), {});
    QTextCursor c(b.doc.txtCode()->document());
    c.setPosition(anchor);
    c.setPosition(caret, QTextCursor::KeepAnchor);
    b.doc.txtCode()->setTextCursor(c);
    // value_or turns a missing suggestion into a visible text, so a failure prints it.
    QCOMPARE(b.model.FindTextOnOpening().value_or(QStringLiteral("<none>")), expected);
  }

  void activationFollowsTheCaretExceptAfterOwnMessages() {
    Bench b(QStringLiteral("ab ab"), QStringLiteral("ab"));
    QTextCursor c = b.doc.txtCode()->textCursor();
    c.setPosition(3);
    b.doc.txtCode()->setTextCursor(c);
    b.model.Activated();
    // The caret stands at 3 counted from 0, so the search starts at 4, right on the second "ab".
    QCOMPARE(b.model.SearchPosition(), 4);
    b.model.FindNext();
    QCOMPARE(b.Selection(), qMakePair(4, 2));
    b.model.FindNext();  // restart message
    QVERIFY(b.model.OwnMessagePending());
    b.model.Activated();  // the activation after the message leaves S alone
    // The restart selected the match at 1, and the search goes on one character later, at 2.
    // Closing the message activates the window again; without this exception the search would jump
    // to the caret.
    QCOMPARE(b.model.SearchPosition(), 2);
    b.model.Activated();
    // The pending mark is used up by the activation before, so this one follows the caret, which
    // stands behind "ab" at position 2, or 3 counted from 1.
    QCOMPARE(b.model.SearchPosition(), 3);  // now the caret, after the first match
  }

  void theButtonsFollowTheBoxesAndResetClearsThem() {
    Bench b(QStringLiteral("x"), {});
    QVERIFY(!b.model.FindNextEnabled());
    QVERIFY(!b.model.ReplaceEnabled());
    b.model.SetFindText(QStringLiteral("a"));
    QVERIFY(b.model.FindNextEnabled() && b.model.ReplaceEnabled() && b.model.ResetEnabled());
    b.model.SetReplaceText(QStringLiteral("a"));
    // Replacing a text with itself would change nothing, so equal boxes disable Replace.
    QVERIFY(!b.model.ReplaceEnabled());
    b.model.Reset();
    QVERIFY(!b.model.ResetEnabled());
    QVERIFY(b.model.FindText().isEmpty() && b.model.ReplaceText().isEmpty());
  }

  // --- In the main window ------------------------------------------------------

  void replaceAllThroughTheWindowReportsAndUndoesInOneStep() {
    WindowFixture f;
    f.Init();
    CodeEdit* code = f.Doc()->txtCode();
    QTest::keyClicks(code, "ab ab ab");
    f.window->Searches()->OpenFind();
    FrmFind* frm = f.window->Searches()->FindWindow();
    frm->txtFind()->setText(QStringLiteral("AB"));
    frm->txtReplace()->setText(QStringLiteral("x"));
    QStringList seen;
    QTimer answer;
    // The message box is modal and holds up the click below in an event loop of its own. The timer
    // still fires inside that loop, notes the text and closes the box; without it the test would
    // hang.
    connect(&answer, &QTimer::timeout, &answer, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seen << box->text();
        box->accept();
      }
    });
    answer.start(10);
    QVERIFY(QTest::qWaitForWindowExposed(frm));
    // Taken once the window is exposed, when its layout has settled, to compare with the state
    // after the run.
    const QSize size = frm->size();
    const QPoint find_box = frm->txtFind()->pos();
    QTest::mouseClick(frm->findChild<QPushButton*>(QStringLiteral("cmdReplaceAll")),
                      Qt::LeftButton);
    QCOMPARE(code->toPlainText(), QStringLiteral("x x x"));
    // Exactly one box: the result is reported once and no other message comes up.
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen[0].contains(QStringLiteral("3 replacements were made.")), qPrintable(seen[0]));
    QVERIFY(frm->findChild<QProgressBar*>(QStringLiteral("prgReplace"))->isHidden());
    // The progress bar's row is given back: the window and its fields as before.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(frm->size(), size);
    QCOMPARE(frm->txtFind()->pos(), find_box);
    QVERIFY(f.A(menu::kUndo)->isEnabled());
    f.A(menu::kUndo)->trigger();
    QCOMPARE(code->toPlainText(), QStringLiteral("ab ab ab"));
    f.Cleanup();
  }

  void ctrlFOpensTheWindowBeforeTheEditMenuWasEverOpened() {
    WindowFixture f;
    f.Init();
    f.window->activateWindow();
    // Shortcuts work only in the active window, so the key press must wait for that.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QAction* find = f.A(menu::kFindReplace);
    QVERIFY(!find->isEnabled());
    CodeEdit* code = f.Doc()->txtCode();
    QTest::keyClick(code, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!f.window->Searches()->FindWindow());  // an empty text offers nothing
    QTest::keyClicks(code, "ab cd ab");
    // Typing alone must enable the action. If it were updated only when the menu opens, the
    // shortcut would stay dead until then.
    QVERIFY(find->isEnabled());
    // Two steps to the left with Shift select the last "ab", which opening the window must then
    // place in the find box.
    QTest::keyClick(code, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(code, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(code, Qt::Key_F, Qt::ControlModifier);
    FrmFind* frm = f.window->Searches()->FindWindow();
    QVERIFY(frm && frm->isVisible());
    QCOMPARE(frm->txtFind()->text(), QStringLiteral("ab"));
    QCOMPARE(frm->parentWidget(), f.window.get());
    // Every control is named for screen readers.
    for (QWidget* w : frm->findChildren<QWidget*>()) {
      if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
          qobject_cast<QProgressBar*>(w)) {
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
      }
    }
    f.Cleanup();
  }

  void theWindowFollowsTheActiveDocument() {
    WindowFixture f;
    f.Init();
    // The first document also holds an x, so a search in the wrong document would find a match and
    // be noticed below.
    QTest::keyClicks(f.Doc()->txtCode(), "one x");
    f.window->Searches()->OpenFind();
    FrmFind* frm = f.window->Searches()->FindWindow();
    frm->txtFind()->setText(QStringLiteral("x"));
    f.window->NewTab();
    FrmIvrelIDE* second = f.Doc();
    QTest::keyClicks(second->txtCode(), "xx");
    // Typing left the caret behind both letters. From the start a match lies ahead, so the search
    // need not restart and show a message.
    second->txtCode()->moveCursor(QTextCursor::Start);
    // Enter in the find box presses Find Next.
    QTest::keyClick(frm->txtFind(), Qt::Key_Return);
    QVERIFY(second->txtCode()->textCursor().hasSelection());
    QVERIFY(!f.window->Document(0)->txtCode()->textCursor().hasSelection());
    // The status bar shows where the search left the caret.
    QVERIFY2(f.window->Status()->PanelText(2).endsWith(QStringLiteral("Sel 1")),
             qPrintable(f.window->Status()->PanelText(2)));
    f.Cleanup();
  }
};

KORVEX_TOOLS_TEST(FindReplaceTest, "find_replace")

}  // namespace
}  // namespace korvex

#include "find_replace_test.moc"
