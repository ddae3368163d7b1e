// Live checking in a real main window: underlines that come and go as the
// script is typed, the Problems panel, completion, hover and the option.
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "editor/code_assist.h"
#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/live_checker.h"
#include "editor/live_checking.h"
#include "editor/menu_names.h"
#include "editor/problem_marks.h"
#include "editor/problems_model.h"
#include "editor/problems_panel.h"
#include "support/window_fixture.h"
#include "ui_common/ini_file.h"
#include "ui_common/script_codec.h"

using namespace korvex;

namespace {

// The script's lines as the text box holds them.
QString Lines(std::initializer_list<const char*> lines) {
  // The separator goes between lines, not after the last one, so a text that should end in an
  // empty line needs a final "". UTF-8 is decoded because one test uses a letter outside ASCII.
  QStringList list;
  for (const char* line : lines) list << QString::fromUtf8(line);
  return list.join(QChar(kBlockSeparator));
}

// Lines count from 1 here, while Qt numbers blocks from 0. Marks in another colour are left out,
// so a warning on the line does not count as an error.
int ErrorMarksOnLine(const ProblemMarks* marks, int line) {
  int count = 0;
  for (const QTextEdit::ExtraSelection& mark : marks->Marks()) {
    if (mark.cursor.block().blockNumber() + 1 == line &&
        mark.format.underlineColor() == kErrorMarkColor)
      ++count;
  }
  return count;
}

}  // namespace

// Types into a real document and waits for the underlines, the problem list and the completion
// popup to follow. Checking happens a moment after the edit, so results are polled with QTRY
// macros, while effects that must be immediate use the plain ones. Documents have their own
// checker, marks and assistant, but the problems panel is one for the window. The last slots leave
// the window aside and use the checker, RunCheck() and the model directly.
class LiveCheckTest : public QObject {
  Q_OBJECT

 private:
  // Asked anew on each call, so this and the helpers built on it stay valid after the fixture
  // restarts the window.
  FrmIvrelIDE* Doc() const { return fixture_.Doc(); }
  CodeEdit* Code() const { return Doc()->txtCode(); }
  LiveChecking* Checking() const { return fixture_.window->LiveChecks(); }
  LiveChecker* Checker() const { return Checking()->CheckerOf(Doc()); }
  ProblemMarks* Marks() const { return Checking()->MarksOf(Doc()); }
  ProblemsModel* Panel() const { return Checking()->Panel()->Model(); }
  QAbstractItemView* Popup() const { return Checking()->AssistOf(Doc())->Completer()->popup(); }
  void Type(const QString& text) { QTest::keyClicks(Code(), text); }
  void TypeLine(const QString& text) {
    Type(text);
    QTest::keyClick(Code(), Qt::Key_Return);
  }
  // Waits for the check of the text as it stands now.
  void Settle() { QTRY_VERIFY(!Checker()->tmrLiveCheck()->isActive() && !Checker()->Running()); }
  // A point in the viewport over the character at (line, column), from 1.
  QPoint PointAt(int line, int column) const {
    // Line and column are turned from 1-based to 0-based: (2, 2) is block 1, one character past
    // its start, which is the "o" of "nopx".
    QTextCursor c(Code()->document()->findBlockByNumber(line - 1));
    c.setPosition(c.block().position() + column - 1);
    const QRect r = Code()->cursorRect(c);
    // cursorRect() gives the left edge of the character. Half a character's width more puts the
    // point over it and not on the border with its neighbour.
    return QPoint(r.left() + Code()->fontMetrics().averageCharWidth() / 2, r.center().y());
  }

 private slots:
  void init() {
    fixture_.Init();
    // Keys and the popup need the box to have focus, and that arrives through the event loop.
    Code()->setFocus();
    QTRY_VERIFY(Code()->hasFocus());
  }
  void cleanup() { fixture_.Cleanup(); }

  void aTypedErrorIsUnderlinedAndClearedWhenFixed() {
    TypeLine("#org 0x800000");
    Type("nopx");
    QTRY_VERIFY(ErrorMarksOnLine(Marks(), 2) > 0);
    QVERIFY(Panel()->ErrorCount() > 0);
    // The place reads line:column, and the part before the colon is the line.
    QCOMPARE(Panel()->index(0, ProblemsModel::kPlaceColumn).data().toString().section(':', 0, 0),
             QStringLiteral("2"));
    // The mark's message is its tooltip.
    const QString message = Panel()->index(0, ProblemsModel::kMessageColumn).data().toString();
    QVERIFY(!message.isEmpty());
    // Hovers over the second character of "nopx", inside the underlined word.
    QVERIFY2(Checking()->AssistOf(Doc())->TooltipAt(PointAt(2, 2)).contains(message),
             qPrintable(message));

    QTest::keyClick(Code(), Qt::Key_Backspace);  // "nop" is a command
    QTRY_COMPARE(ErrorMarksOnLine(Marks(), 2), 0);
    QTRY_COMPARE(Panel()->ErrorCount(), 0);
  }

  // Each row runs the test below once, with init() and cleanup() around it.
  void aProblemRowJumpsToItsPlace_data() {
    QTest::addColumn<bool>("by_keyboard");
    QTest::newRow("Enter") << true;
    QTest::newRow("mouse") << false;
  }
  void aProblemRowJumpsToItsPlace() {
    QFETCH(bool, by_keyboard);
    Doc()->ReplaceText(Lines({"#org 0x800000", "nop", "bogus 1", "end"}));
    Doc()->SetCaretPos(1, 1);
    QTRY_VERIFY(Panel()->ErrorCount() > 0);
    QTreeView* list = Checking()->Panel()->lstProblems();
    QVERIFY(list->isVisible());
    const QModelIndex first = Panel()->index(0, 0);
    if (by_keyboard) {
      list->setFocus();
      list->setCurrentIndex(first);
      QTest::keyClick(list, Qt::Key_Return);
    } else {
      // visualRect() is measured in the viewport, so the click goes there and not to the list
      // itself.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    }
    QCOMPARE(Doc()->ActualLine(), 3);
    // After the jump the user can go on typing without clicking into the script.
    QTRY_VERIFY(Code()->hasFocus());
  }

  void ctrlSpaceOffersACommandAndInsertsIt() {
    Type("msgb");
    QTest::keyClick(Code(), Qt::Key_Space, Qt::ControlModifier);
    // Ctrl+Space opens the list at once, so there is no waiting here, unlike the list that opens
    // while typing.
    QVERIFY(Popup()->isVisible());
    const CompletionModel* list = Checking()->AssistOf(Doc())->Model();
    // Column 0 holds the command and column 1 its parameters.
    QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("msgbox"));
    QCOMPARE(list->index(0, 1).data().toString(),
             QStringLiteral("Pointer to load into memory, Message type"));
    QTest::keyClick(Popup(), Qt::Key_Return);
    QVERIFY(!Popup()->isVisible());
    // The choice replaces the four typed letters; adding it to them would give "msgbmsgbox".
    QCOMPARE(Code()->textCursor().block().text(), QStringLiteral("msgbox"));
    QCOMPARE(Code()->document()->blockCount(), 1);  // Enter chose; it made no new line
    QVERIFY(Doc()->Model()->CanUndo());             // an edit like any other
  }

  // Parameters are offered the script's labels and the headers' defines, as
  // the last check found them.
  void labelsAndDefinesAreOffered_data() {
    // Just the word at the caret is completed and what stands before it stays. The second row also
    // shows that small letters find a define written in capitals.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("label") << "goto @sta"
                           << "goto @start";
    QTest::newRow("header define") << "msgbox @start msg_obt"
                                   << "msgbox @start MSG_OBTAIN";
  }
  void labelsAndDefinesAreOffered() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    Doc()->ReplaceText(Lines({"#dynamic 0x800000", "#org @start", "end", ""}));
    // The headers' defines come with any check; the label only with this text's.
    const auto has_label = [this] {
      const std::vector<Symbol>& symbols = Checker()->Symbols();
      return std::any_of(symbols.begin(), symbols.end(),
                         [](const Symbol& s) { return s.name == "@start"; });
    };
    QTRY_VERIFY(has_label());
    QTextCursor end(Code()->document());
    end.movePosition(QTextCursor::End);
    Code()->setTextCursor(end);
    Type(typed);
    QTest::keyClick(Code(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(Popup()->isVisible());
    QTest::keyClick(Popup(), Qt::Key_Return);
    QCOMPARE(Code()->textCursor().block().text(), chosen);
  }

  void twoLettersOfAStatementOpenTheList() {
    Type("g");
    QVERIFY(!Popup()->isVisible());
    Type("o");
    // The list opens after a short pause in typing, so this one is polled.
    QTRY_VERIFY(Popup()->isVisible());
    QCOMPARE(Checking()->AssistOf(Doc())->Model()->index(0, 0).data().toString(),
             QStringLiteral("goto"));
    // Escape closes the list and leaves "go" in place, so the next keys complete it to "goto ab".
    QTest::keyClick(Popup(), Qt::Key_Escape);
    QVERIFY(!Popup()->isVisible());
    Type("to ab");  // a parameter: the list stays shut
    // That something does not happen can be checked only after the time in which it would have.
    // Twice the pause covers a list that was still due to open.
    QTest::qWait(CodeAssist::kAutoOpenPauseMs * 2);
    QVERIFY(!Popup()->isVisible());
  }

  void hoveringACommandShowsItsCard() {
    Doc()->ReplaceText(Lines({"msgbox @x 0x6"}));
    CodeAssist* assist = Checking()->AssistOf(Doc());
    // In "msgbox @x 0x6" the command takes columns 1 to 6, "@x" 8 and 9, and "0x6" 11 to 13.
    // Column 13 is therefore the last character, and 200 pixels further right lies beyond the
    // text.
    QVERIFY(assist->TooltipAt(PointAt(1, 3)).contains(QStringLiteral("Message type")));
    QVERIFY(assist->TooltipAt(PointAt(1, 9)).isEmpty());                    // on a parameter
    QVERIFY(assist->TooltipAt(PointAt(1, 13) + QPoint(200, 0)).isEmpty());  // past the line
  }

  void theOptionTurnsCheckingOff() {
    Type("bogus");
    QTRY_VERIFY(!Marks()->Marks().isEmpty());
    QAction* option = fixture_.A(menu::kLiveCheck);
    QVERIFY(option->isChecked());
    option->trigger();
    // Everything goes within the trigger itself: the marks, the selections in the editor that draw
    // them, and the rows of the panel. None of these checks waits.
    QVERIFY(Marks()->Marks().isEmpty());
    QVERIFY(Code()->extraSelections().isEmpty());
    QCOMPARE(Panel()->rowCount(), 0);
    QVERIFY(!Checking()->Panel()->isVisible());
    Type("x");  // no check is even scheduled
    QVERIFY(!Checker()->tmrLiveCheck()->isActive());
    QVERIFY(!Checker()->Running());

    Doc()->ReplaceText(QString());  // clean: no save question on the way out
    fixture_.Restart();
    // The fallback is true, so a false can come only from the file.
    QVERIFY(!IniFile(fixture_.Path("Settings.ini")).ReadBool("Options", "LiveCheck", true));
    QVERIFY(!fixture_.A(menu::kLiveCheck)->isChecked());
    QVERIFY(!Checker()->Enabled());
    // Switching the option on again must bring checking back for a document that started without
    // it.
    fixture_.A(menu::kLiveCheck)->trigger();
    Doc()->ReplaceText(Lines({"bogus"}));
    QTRY_VERIFY(!Marks()->Marks().isEmpty());
  }

  // A check that was overtaken by typing never shows: its text is gone.
  void aStaleResultIsDropped() {
    int asked = 0;
    QString text = QStringLiteral("bogus");
    // The checker fetches its text through this callback when a check starts. The captured
    // variables are declared before the checker and so outlive it.
    LiveChecker checker(nullptr, [&] {
      ++asked;
      CheckInput input;
      input.text = text;
      return input;
    });
    QSignalSpy results(&checker, &LiveChecker::ResultsChanged);
    checker.CheckNow();
    // The check is already running, so the change of text below falls in the middle of it.
    QVERIFY(checker.Running());
    text = QString();
    checker.TextChanged();  // while the first check runs
    QTRY_VERIFY(!checker.Running() && !checker.tmrLiveCheck()->isActive());
    // One call for "bogus" and one for the empty text.
    QCOMPARE(asked, 2);
    // The overtaken check sends no signal at all; a result that was shown and then replaced would
    // make this 2.
    QCOMPARE(results.count(), 1);
    QVERIFY(checker.Problems().empty());  // of the empty text, not of "bogus"
  }

  void unstorableCharactersAreReportedWhereTheyAre() {
    CheckInput input;
    // In the last line "=" is column 1, the space 2, "a" 3 and "b" 4, so the letter that cannot be
    // stored is column 5.
    input.text = Lines({"#org 0x800000", "nop", "= ab\u0101c"});
    input.request.script_path = "/x/a.ivc";
    // Just the first line of this message should reach the problem; the second speaks of saving,
    // which a check does not do.
    input.unstorable_message = QStringLiteral("Cannot store this.\nNothing was written.");
    // Called directly, so no timer, window or event loop is involved.
    const CheckResult result = RunCheck(input);
    QCOMPARE(result.problems.size(), std::size_t{1});
    const Problem& p = result.problems.front();
    QCOMPARE(p.line, 3);
    QCOMPARE(p.column, 5);
    QCOMPARE(p.file, std::string("/x/a.ivc"));
    QCOMPARE(p.message, std::string("Cannot store this."));
  }

  void headerProblemsAreListedButNotJumpedTo() {
    ProblemsModel model;
    std::vector<Problem> problems = {
        {.file = "/s/a.ivc",
         .line = 4,
         .column = 2,
         .length = 3,
         .severity = Severity::kError,
         .code = "E13",
         .message = "In the script"},
        {.file = "/s/inc/b.ivh",
         .line = 7,
         .column = 1,
         .length = 1,
         .severity = Severity::kWarning,
         .code = "unused-define",
         .message = "In a header"},
    };
    // The failure text becomes row 0 and the problems follow in the order given, so the script's
    // own is row 1 and the header's is row 2.
    model.SetProblems(problems, "/s/a.ivc", "The ROM could not be read.");
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(0, 1).data().toString(), QString());  // the failure has no place
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("4:2"));
    // A place in another file starts with that file's name, without its folder, so it is not taken
    // for a line of the script.
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("b.ivh 7:1"));
    // PlaceOf() gives no value for a row that cannot be jumped to: the failure has no place, and
    // the header is not the text in the editor.
    QVERIFY(!model.PlaceOf(0));
    QCOMPARE(model.PlaceOf(1)->line, 4);
    QVERIFY(!model.PlaceOf(2));
    // The severity is put into words for screen readers.
    QVERIFY(model.index(2, 0).data(Qt::AccessibleTextRole).toString().startsWith("Warning"));
    // The failure counts as an error beside E13; the warning does not.
    QCOMPARE(model.ErrorCount(), 2);
  }

 private:
  WindowFixture fixture_;
};

QTEST_MAIN(LiveCheckTest)
#include "live_check_test.moc"
