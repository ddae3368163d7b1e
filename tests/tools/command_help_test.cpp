// The Command Help window, driven through its real list offscreen.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "test_registry.h"
#include "tools/command_help/frm_help.h"

namespace korvex {
namespace {

// Each slot builds its own FrmHelp, so no selection or typed text carries over to the next. Row
// numbers in the list double as command bytes for the commands used here (0x79 is row 121), row
// 227 is a separator, and the macros follow from 228 to the last row, 234.
class CommandHelpTest : public QObject {
  Q_OBJECT

 private:
  // The checks return from this helper alone, so after a failed one the calling slot still runs on
  // with the failure recorded. Keyboard tests depend on the order: exposed, then activated, then
  // focused, because a widget gets the keyboard focus only in an active window.
  static void Open(FrmHelp& frm) {
    frm.OpenAtFirstEntry();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    frm.activateWindow();
    frm.cboList()->setFocus();
    // Focus arrives through the event loop, so the check is retried instead of made once.
    QTRY_VERIFY(frm.cboList()->hasFocus());
    // Taking the focus selects the whole text, so typing replaces it.
    QTRY_COMPARE(Edit(frm)->selectedText(), QStringLiteral("nop"));
  }
  static QLineEdit* Edit(const FrmHelp& frm) { return frm.cboList()->lineEdit(); }

 private slots:
  void opensAtTheFirstEntryWithEveryEntry() {
    FrmHelp frm(nullptr);
    Open(frm);
    QCOMPARE(frm.windowTitle(), QStringLiteral("Command Help"));
    QCOMPARE(frm.cboList()->count(), 235);
    QCOMPARE(frm.CurrentEntry(), 0);
    QCOMPARE(frm.lblCommand()->text(), QStringLiteral("0x00 - nop"));
    QCOMPARE(frm.lblParams()->text(), QStringLiteral("No parameters required."));
    QVERIFY(frm.lblCommand()->font().bold());
    // Every control can be found by a screen reader.
    for (QWidget* w : frm.findChildren<QWidget*>()) {
      if (qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w))
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }
  }

  void selectingShowsTheCardAndTheWindowFollowsItsText() {
    FrmHelp frm(nullptr);
    Open(frm);
    // Height with nop, which has no parameters, kept as the measure for both growing and
    // shrinking.
    const int small = frm.height();
    frm.SelectEntry(0x0F);
    QCOMPARE(frm.lblCommand()->text(), QStringLiteral("0x0F - loadpointer"));
    QCOMPARE(frm.lblNeededBytes()->text(), QStringLiteral("Needed Bytes: 6"));
    QCOMPARE(frm.lblParams()->text(), QStringLiteral("Parameters:\n - [Byte] Memory bank to use\n"
                                                     " - [Pointer] Pointer to load into memory"));
    // Six parameter lines need more room than none; the window grows and shrinks.
    frm.SelectEntry(0x79);
    const int tall = frm.height();
    QVERIFY2(tall > small, qPrintable(QStringLiteral("%1 <= %2").arg(tall).arg(small)));
    // The last line of the parameters must lie inside the window, or a taller text would be cut
    // off even though the window grew.
    QVERIFY(frm.lblParams()->geometry().bottom() < frm.height());
    frm.SelectEntry(0x02);
    QCOMPARE(frm.height(), small);
    // The separator changes nothing.
    frm.SelectEntry(0x0F);
    // Set on the list itself, as a user's choice would be; the card of 0x0F has to stay.
    frm.cboList()->setCurrentIndex(227);
    QCOMPARE(frm.lblCommand()->text(), QStringLiteral("0x0F - loadpointer"));
    // A macro entry.
    frm.SelectEntry(228);
    QCOMPARE(frm.lblCommand()->text(), QStringLiteral("msgbox, message"));
    QCOMPARE(frm.lblNeededBytes()->text(), QStringLiteral("Needed Bytes: 8"));
  }

  void atItsNarrowestEveryCommandLineFitsBesideTheList() {
    FrmHelp frm(nullptr);
    Open(frm);
    // Only the width is reduced; the height stays as it was, since the window sets that from its
    // text.
    frm.resize(frm.minimumWidth(), frm.height());
    QCOMPARE(frm.width(), frm.minimumWidth());
    const QLabel* command = frm.lblCommand();
    for (int entry = 0; entry < frm.cboList()->count(); ++entry) {
      frm.SelectEntry(entry);
      // Measures the text in the label's own font, because the command line is bold and so wider
      // than the default font would suggest.
      QVERIFY2(command->fontMetrics().horizontalAdvance(command->text()) <= command->width(),
               qPrintable(command->text()));
      // right() is the last pixel column inside the label, so a strict comparison means that label
      // and list share no column.
      QVERIFY(command->geometry().right() < frm.cboList()->x());
    }
  }

  void typingCompletesAndBackspaceDoesNot() {
    FrmHelp frm(nullptr);
    Open(frm);
    // Three typed letters leave the caret at 3 and the other eight of "givepokemon" selected, so
    // that the next key overwrites them.
    QTest::keyClicks(frm.cboList(), QStringLiteral("giv"));
    // givepokemon comes before the giveitem macros in the list.
    QCOMPARE(frm.CurrentEntry(), 0x79);
    QCOMPARE(Edit(frm)->text(), QStringLiteral("givepokemon"));
    QCOMPARE(Edit(frm)->selectedText(), QStringLiteral("epokemon"));
    QCOMPARE(Edit(frm)->cursorPosition(), 3);
    QCOMPARE(frm.lblCommand()->text(), QStringLiteral("0x79 - givepokemon"));

    // Backspace removes the selected rest and must not complete again, or the user could never
    // shorten the text.
    QTest::keyClick(frm.cboList(), Qt::Key_Backspace);
    QCOMPARE(Edit(frm)->text(), QStringLiteral("giv"));
    QVERIFY(!Edit(frm)->hasSelectedText());

    // Typing on replaces the completed rest; case does not matter.
    QTest::keyClicks(frm.cboList(), QStringLiteral("EI"));
    QCOMPARE(Edit(frm)->text(), QStringLiteral("giveitem"));
    QCOMPARE(frm.CurrentEntry(), 229);
    QCOMPARE(Edit(frm)->selectedText(), QStringLiteral("tem"));

    // Enter looks up what was typed ("givEI" is no entry): nothing changes.
    QTest::keyClick(frm.cboList(), Qt::Key_Return);
    QCOMPARE(frm.CurrentEntry(), 229);
    QVERIFY(!Edit(frm)->hasSelectedText());
    QCOMPARE(Edit(frm)->cursorPosition(), Edit(frm)->text().size());
    QVERIFY(frm.isVisible());
  }

  void enterLooksUpTheTypedWholeName() {
    FrmHelp frm(nullptr);
    Open(frm);
    // Selecting everything first makes the typed name replace the text in the box instead of being
    // inserted into it.
    Edit(frm)->selectAll();
    QTest::keyClicks(frm.cboList(), QStringLiteral("setvar"));
    QCOMPARE(frm.CurrentEntry(), 0x16);
    // "setvar" also begins nothing else before it; Delete keeps the text as typed.
    QTest::keyClick(frm.cboList(), Qt::Key_Delete);
    QTest::keyClick(frm.cboList(), Qt::Key_Return);
    QCOMPARE(frm.CurrentEntry(), 0x16);
    QCOMPARE(Edit(frm)->text(), QStringLiteral("setvar"));

    // Unknown text: no completion, and Enter keeps the shown card.
    Edit(frm)->selectAll();
    QTest::keyClicks(frm.cboList(), QStringLiteral("zz"));
    QTest::keyClick(frm.cboList(), Qt::Key_Return);
    QCOMPARE(frm.CurrentEntry(), 0x16);
    QCOMPARE(frm.lblCommand()->text(), QStringLiteral("0x16 - setvar"));
  }

  void tabIsDroppedAndEscapeCloses() {
    FrmHelp frm(nullptr);
    Open(frm);
    Edit(frm)->selectAll();
    QTest::keyClicks(frm.cboList(), QStringLiteral("end"));
    // Tab would normally move the focus on; here it must neither leave the list nor put a tab
    // character in the text.
    QTest::keyClick(frm.cboList(), Qt::Key_Tab);
    QVERIFY(!Edit(frm)->text().contains(u'\t'));
    QVERIFY(frm.cboList()->hasFocus());
    QTest::keyClick(frm.cboList(), Qt::Key_Escape);
    QVERIFY(!frm.isVisible());
  }

  // The first word of the line picks the entry, without regard to case; a line whose first word is
  // no entry, or an empty line, falls back to row 0.
  void openingForALineSelectsItsCommand() {
    struct Case {
      const char* line;
      int entry;
    };
    const Case cases[] = {
        {"msgbox @hello 0x6", 228},  {"message @hello 0x6", 228},
        {"SETVAR 0x8000 0x1", 0x16}, {"trnbattle 0x0 0x1 0x0 @a @b", 0x5C},
        {"#org 0x800000", 0},        {"", 0},
        {"registernav 0x3", 234},
    };
    FrmHelp frm(nullptr);
    for (const Case& c : cases) {
      // Starts every case from row 5, so the cases that expect row 0 prove a real change and not a
      // selection left alone.
      frm.SelectEntry(5);
      frm.OpenForLine(QString::fromLatin1(c.line));
      QCOMPARE(frm.CurrentEntry(), c.entry);
      QCOMPARE(Edit(frm)->text(), frm.cboList()->itemText(c.entry));
    }
    // One word of 10000 letters matches no entry and must end at row 0 like other unknown text.
    frm.OpenForLine(QString(10000, u'x'));
    QCOMPARE(frm.CurrentEntry(), 0);
  }
};

KORVEX_TOOLS_TEST(CommandHelpTest, "command_help")

}  // namespace
}  // namespace korvex

#include "command_help_test.moc"
