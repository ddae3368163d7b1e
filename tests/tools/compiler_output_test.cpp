/*
 * Feeds compile results to the output window and checks what it lists, copies, logs and saves. The
 * results come either from a real Compile over a ROM file written before each slot or from
 * FakeResult, which needs no ROM. ShowCompileResult takes them in together with a context that
 * tells an editor compile from a batch and says whether log and debug are on. Windows are local to
 * their slots, while the temporary folder and the compiler state are shared by all of them.
 */
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "support/rom_builder.h"
#include "test_registry.h"
#include "tools/compiler_output/frm_compiler_output.h"

namespace korvex {
namespace {

using testing::RomBuilder;
using testing::TempDir;
using Context = CompilerOutputModel::CompileContext;

// Copies the texts from top to bottom, so a whole list can be compared at once and a mismatch
// shows the differing row.
QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

// Builds a successful result with a chosen log and labels. The labels are taken by value and moved
// in, so the caller's vector stays usable when it is passed as a named variable.
CompileResult FakeResult(const std::string& log, std::vector<DynamicLabel> labels) {
  CompileResult result;
  result.success = true;
  result.log = log;
  result.labels = std::move(labels);
  return result;
}

class CompilerOutputTest : public QObject {
  Q_OBJECT

 private:
  TempDir dir_;
  // Handed to every Compile call and kept between slots, unlike the ROM file, which init writes
  // anew.
  CompilerState state_;

  // Compiles against test.gba in the temporary folder, so init must have written it. The result is
  // returned as it is, failed or not; the caller has to check success.
  CompileResult CompileScript(const std::string& script, bool log_enabled = true,
                              bool debug = false) {
    CompileRequest request;
    request.rom_path = (dir_ / "test.gba").string();
    request.script_text = script;
    request.log_enabled = log_enabled;
    request.debug = debug;
    request.program_folder = KORVEX_BIN_DIR;
    return Compile(request, state_);
  }

  // The form must stay the first member: the pointers below are looked up in it by object name,
  // and members are initialised in declaration order. The form owns the controls, so the pointers
  // last as long as this struct. A name that is not found leaves a null pointer.
  struct Window {
    FrmCompilerOutput frm{nullptr};
    QListWidget* labels = frm.findChild<QListWidget*>(QStringLiteral("lstLabels"));
    QListWidget* offsets = frm.findChild<QListWidget*>(QStringLiteral("lstOffsets"));
    QPlainTextEdit* log = frm.findChild<QPlainTextEdit*>(QStringLiteral("txtLog"));
    QGroupBox* panel = frm.findChild<QGroupBox*>(QStringLiteral("fraOffsets"));
    QPushButton* copy = frm.findChild<QPushButton*>(QStringLiteral("cmdCopy"));
    QPushButton* clear = frm.findChild<QPushButton*>(QStringLiteral("cmdClear"));
    QPushButton* save = frm.findChild<QPushButton*>(QStringLiteral("cmdSave"));
    QPushButton* close = frm.findChild<QPushButton*>(QStringLiteral("cmdClose"));
  };

 private slots:
  // Runs before each slot, so what one compile wrote to the ROM cannot change where the next one
  // places its blocks.
  void init() { RomBuilder(0x30000, 0xFF).WriteTo(dir_ / "test.gba"); }

  void aRealCompileFillsTheListsAndCopiesTheChosenOffset() {
    const CompileResult result = CompileScript("#dynamic 0x10000\n#org @a\nend\n#org @b\nend");
    QVERIFY2(result.success, result.message.c_str());
    Window w;
    QVERIFY(!w.copy->isEnabled());
    w.frm.ShowCompileResult(result, Context{});

    QVERIFY(w.frm.isVisible());
    QVERIFY(w.panel->isVisible());
    QCOMPARE(Rows(w.labels), (QStringList{"@a", "@b"}));
    // value() yields an empty string for a missing row, so a list that is too short fails the
    // comparison instead of being read past its end.
    QCOMPARE(Rows(w.offsets).value(0), QStringLiteral("10000"));
    // The first block lands on the #dynamic start, 0x10000, but the second depends on the size and
    // placement of the first, so it is taken from the result. The list shows upper-case hex
    // without a prefix.
    QCOMPARE(Rows(w.offsets).value(1), QString::number(result.labels.at(1).offset, 16).toUpper());
    QCOMPARE(w.labels->currentRow(), 0);
    QCOMPARE(w.offsets->currentRow(), 0);
    QVERIFY(w.log->toPlainText().contains(QStringLiteral("DYNAMIC_OFFSET 1\n > sLabel = @a")));
    QVERIFY(w.copy->isEnabled());
    QVERIFY(w.clear->isEnabled() && w.save->isEnabled());

    // Clicking a row of one list selects the same row in the other.
    QTest::mouseClick(w.offsets->viewport(), Qt::LeftButton, {},
                      w.offsets->visualItemRect(w.offsets->item(1)).center());
    QCOMPARE(w.labels->currentRow(), 1);
    // Emptied first, so that an older copy cannot satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(w.copy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), Rows(w.offsets).value(1));

    // A double click on the labels copies the offset of the row too.
    QGuiApplication::clipboard()->clear();
    const QPoint first = w.labels->visualItemRect(w.labels->item(0)).center();
    // Row 1 is still chosen from before; this click moves the choice to row 0, so the copied
    // offset has to be 10000.
    QTest::mouseClick(w.labels->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(w.labels->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10000"));
  }

  void aCompileWithoutBlocksCutsThePanelOff() {
    Window w;
    w.frm.ShowCompileResult(CompileScript("#dynamic 0x10000\n#org @a\nend"), Context{});
    // Height with the offsets panel showing, used to prove both that it is cut off and that it
    // comes back.
    const int expanded = w.frm.height();
    // An empty script compiles successfully but gives no blocks, hence no rows and no panel.
    const CompileResult result = CompileScript("");
    QVERIFY(result.success);
    w.frm.ShowCompileResult(result, Context{});
    QVERIFY(!w.panel->isVisible());
    QVERIFY(w.frm.height() < expanded);
    // A long log wants a larger window: the user may resize it, and the next
    // compile keeps the width the user chose.
    const int wide = w.frm.width() + 200;
    w.frm.resize(wide, w.frm.height() + 150);
    QCOMPARE(w.frm.width(), wide);
    // The two sizes are treated differently: the extra width of 200 survives the next compile,
    // while the extra height of 150 gives way to the height that fits the panel.
    w.frm.ShowCompileResult(CompileScript("#dynamic 0x10000\n#org @a\nend"), Context{});
    QCOMPARE(w.frm.width(), wide);
    QCOMPARE(w.frm.height(), expanded);
    w.frm.ShowCompileResult(result, Context{});
    QVERIFY(w.log->toPlainText().endsWith(QStringLiteral(" seconds.")));
    QVERIFY(!w.log->toPlainText().contains(QStringLiteral("DYNAMIC_OFFSET")));

    QTest::mouseClick(w.clear, Qt::LeftButton);
    QVERIFY(w.log->toPlainText().isEmpty());
    QVERIFY(!w.frm.HasText());
    QVERIFY(!w.clear->isEnabled() && !w.save->isEnabled());
  }

  void withTheLogOffNothingIsShownAndTheOffsetGoesToTheClipboard() {
    Window w;
    // A marker text: it shows whether a compile wrote to the clipboard at all.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    const CompileResult debug = CompileScript("#dynamic 0x10000\n#org @a\nend", false, true);
    // The first two flags repeat log_enabled and debug of the request. With debug on, the offset
    // must not replace the user's clipboard.
    w.frm.ShowCompileResult(debug, Context{false, true, false, {}});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    const CompileResult result = CompileScript("#dynamic 0x10000\n#org @a\nend", false);
    // The same script without debug: the first block's offset is copied, and the window stays
    // hidden and empty.
    w.frm.ShowCompileResult(result, Context{false, false, false, {}});
    QVERIFY(!w.frm.isVisible());
    QVERIFY(!w.frm.HasText());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10000"));
  }

  void aBatchAddsHeadingRowsAndPutsTheNewestLogOnTop() {
    Window w;
    // Batch results are appended, so the lists have to be cleared once before the first file and
    // not between files.
    w.frm.ClearLists();
    w.frm.ShowCompileResult(FakeResult("first log", {{"@a", 0x800000, 4}, {"@b", 0x800004, 4}}),
                            Context{true, false, true, QStringLiteral("/scripts/first.ivc")});
    w.frm.ShowCompileResult(FakeResult("second log", {{"@c", 0x900000, 4}}),
                            Context{true, false, true, QStringLiteral("/scripts/second.ivc")});
    QCOMPARE(Rows(w.labels), (QStringList{"[first.ivc]", "@a", "@b", "[second.ivc]", "@c"}));
    // Each heading puts a blank row in the offsets list, which keeps the two lists equally long
    // and lets one row number serve both.
    QCOMPARE(Rows(w.offsets), (QStringList{" ", "800000", "800004", " ", "900000"}));
    QCOMPARE(w.frm.Model().LogText(), QStringLiteral("second log\r\n\r\nfirst log"));
    // Row 0 is a heading, so the first row with an offset is chosen and Copy works at once.
    QCOMPARE(w.labels->currentRow(), 1);
    QVERIFY(w.copy->isEnabled());

    // A heading row has no offset to copy.
    w.labels->setCurrentRow(3);
    QCOMPARE(w.offsets->currentRow(), 3);
    QVERIFY(!w.copy->isEnabled());
    QCOMPARE(w.labels->item(4)->toolTip(), QStringLiteral("@c"));

    // An editor compile starts the lists afresh.
    w.frm.ShowCompileResult(FakeResult("editor log", {{"@z", 0x123, 4}}), Context{});
    QCOMPARE(Rows(w.labels), QStringList{"@z"});
    QCOMPARE(w.frm.Model().LogText(), QStringLiteral("editor log"));
  }

  // Both directions are tried with different values, 10 and then 20, so a value left from the
  // first move cannot pass for the second.
  void scrollingOneListScrollsTheOther() {
    std::vector<DynamicLabel> labels;
    for (int i = 0; i < 60; ++i)
      labels.push_back({"@l" + std::to_string(i), 0x10000u + 16u * i, 4});
    Window w;
    w.frm.ShowCompileResult(FakeResult("log", labels), Context{});
    // A scroll bar limits setValue to its maximum; with too few rows the value 10 would never be
    // reached.
    QVERIFY(w.labels->verticalScrollBar()->maximum() > 10);
    w.labels->verticalScrollBar()->setValue(10);
    QCOMPARE(w.offsets->verticalScrollBar()->value(), 10);
    w.offsets->verticalScrollBar()->setValue(20);
    QCOMPARE(w.labels->verticalScrollBar()->value(), 20);
  }

  void closeAndEscapeOnlyHideTheWindow() {
    Window w;
    w.frm.ShowCompileResult(FakeResult("kept", {}), Context{});
    QTest::mouseClick(w.close, Qt::LeftButton);
    QVERIFY(!w.frm.isVisible());
    QVERIFY(w.frm.HasText());
    // Hiding must not end the window's use: the next result opens it again.
    w.frm.ShowCompileResult(FakeResult("kept again", {}), Context{});
    QVERIFY(w.frm.isVisible());
    QTest::keyClick(&w.frm, Qt::Key_Escape);
    QVERIFY(!w.frm.isVisible());
    QCOMPARE(w.log->toPlainText(), QStringLiteral("kept again"));
  }

  void saveWritesTheLogInWindows1252() {
    CompilerOutputModel model;
    // The byte 0xE9 is one character in Windows-1252 and must stay one byte in the file; UTF-8
    // would need two.
    model.TakeResult(FakeResult("caf\xE9\r\nline 2", {}), Context{});
    const QString path = QString::fromStdString((dir_ / "out.log").string());
    QVERIFY(model.SaveLog(path));
    // The log has no line break at its end, so the last CR and LF are added by the save. In the
    // second save, "x" becomes three bytes for the same reason.
    QCOMPARE(testing::ReadFileBytes(dir_ / "out.log"),
             (std::vector<std::uint8_t>{'c', 'a', 'f', 0xE9, '\r', '\n', 'l', 'i', 'n', 'e', ' ',
                                        '2', '\r', '\n'}));
    // A second save replaces the file; a folder that does not exist fails.
    model.TakeResult(FakeResult("x", {}), Context{});
    QVERIFY(model.SaveLog(path));
    QCOMPARE(testing::ReadFileBytes(dir_ / "out.log").size(), std::size_t{3});
    QVERIFY(!model.SaveLog(QString::fromStdString((dir_ / "missing" / "out.log").string())));
  }

  void aFailedCompileChangesNothing() {
    Window w;
    w.frm.ShowCompileResult(FakeResult("kept", {{"@a", 0x10, 4}}), Context{});
    CompileResult failed = CompileScript("#org @a\nnonsense 1 2 3");
    QVERIFY(!failed.success);
    // Hidden beforehand, so the check below shows that a failed result does not open the window.
    w.frm.hide();
    w.frm.ShowCompileResult(failed, Context{});
    QVERIFY(!w.frm.isVisible());
    QCOMPARE(Rows(w.labels), QStringList{"@a"});
    QCOMPARE(w.log->toPlainText(), QStringLiteral("kept"));
  }
};

KORVEX_TOOLS_TEST(CompilerOutputTest, "compiler_output")

}  // namespace
}  // namespace korvex

#include "compiler_output_test.moc"
