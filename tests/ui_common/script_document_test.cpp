// The script document as a model, with real files and no window: the enable
// rules as a table, loading and saving with their outcomes, edits and the
// history, and the requests handed to the compiler and the decompiler.
#include "ui_common/script_document.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace korvex;

// Lets the two structs serve as columns of a data table. The macro has to stand outside any
// namespace, hence the full names.
Q_DECLARE_METATYPE(korvex::DocumentFacts)
Q_DECLARE_METATYPE(korvex::DocumentStates)

namespace {

// Writes the bytes exactly as given, with no line-break translation. A failed open is recorded by
// QVERIFY, which leaves this helper but not the test that called it.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file that cannot be opened reads as empty, so compare with non-empty content to prove that it
// was written.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types `text` at the end, one change as a text box would report it.
void Type(ScriptDocument& doc, const QString& text) {
  // A change takes two calls: ReplaceRange alters the text, then TextChanged lets the document
  // update its dirty state and history. The second number is one past the new length, so "old" in
  // an empty document reports {1, 4}.
  QVERIFY(doc.ReplaceRange(doc.Text().size(), 0, text));
  doc.TextChanged({1, int(doc.Text().size()) + 1});
}

}  // namespace

class ScriptDocumentTest : public QObject {
  Q_OBJECT
 private slots:
  void StatesFollowTheFacts_data() {
    QTest::addColumn<DocumentFacts>("facts");
    QTest::addColumn<DocumentStates>("states");
    // empty, dirty, rom slot, script file, save wanted, undo, redo
    const auto facts = [](bool empty, bool dirty, bool rom, bool script, bool wanted) {
      return DocumentFacts{.text_empty = empty,
                           .dirty = dirty,
                           .rom_slot = rom,
                           .script_file = script,
                           .save_wanted = wanted};
    };
    // Script file and save wanted are both set here, to show that an empty text outweighs them.
    QTest::newRow("empty offers nothing")
        << facts(true, false, false, true, true) << DocumentStates{};
    QTest::newRow("dirty script") << facts(false, true, false, true, true)
                                  << DocumentStates{.save = true,
                                                    .save_as = true,
                                                    .revert = true,
                                                    .toolbar_save = true};
    QTest::newRow("dirty untitled: no revert")
        << facts(false, true, false, false, true)
        << DocumentStates{.save = true, .save_as = true, .toolbar_save = true};
    QTest::newRow("ROM slot: no Save, no revert")
        << facts(false, true, true, false, true)
        << DocumentStates{.save_as = true, .toolbar_save = true};
    QTest::newRow("clean after a decompile: toolbar Save only")
        << facts(false, false, true, false, true)
        << DocumentStates{.save_as = true, .toolbar_save = true};
    QTest::newRow("clean after loading")
        << facts(false, false, false, true, false) << DocumentStates{.save_as = true};
  }
  void StatesFollowTheFacts() {
    QFETCH(DocumentFacts, facts);
    QFETCH(DocumentStates, states);
    // Compared member by member, so a failure names the state that is wrong.
    const DocumentStates got = ComputeDocumentStates(facts);
    QCOMPARE(got.save, states.save);
    QCOMPARE(got.save_as, states.save_as);
    QCOMPARE(got.revert, states.revert);
    QCOMPARE(got.toolbar_save, states.toolbar_save);
  }

  void LoadOutcomes() {
    QTemporaryDir dir;
    WriteAll(dir.filePath("empty.ivc"), "");
    WriteAll(dir.filePath("lf.ivc"), "#org 0x800\nend");
    QCOMPARE(ScriptDocument::ReadScriptFile(dir.filePath("none.ivc")).status,
             ScriptDocument::LoadStatus::kMissing);
    // A folder counts as missing, the same as a path that does not exist, while a file of no bytes
    // has a status of its own.
    QCOMPARE(ScriptDocument::ReadScriptFile(dir.path()).status,
             ScriptDocument::LoadStatus::kMissing);
    QCOMPARE(ScriptDocument::ReadScriptFile(dir.filePath("empty.ivc")).status,
             ScriptDocument::LoadStatus::kEmpty);
    const auto read = ScriptDocument::ReadScriptFile(dir.filePath("lf.ivc"));
    QCOMPARE(read.status, ScriptDocument::LoadStatus::kLoaded);

    ScriptDocument doc;
    // Makes the document dirty and gives it a history, so the checks below show that loading
    // clears both.
    Type(doc, "old");
    QVERIFY(doc.IsDirty());
    doc.TakeLoaded(dir.filePath("lf.ivc"), read.script);
    QCOMPARE(doc.Text(), QString("#org 0x800\u2029end"));
    QCOMPARE(doc.FileLineBreak(), LineBreak::kLf);
    QCOMPARE(doc.Caption(), QString("lf.ivc"));
    QVERIFY(!doc.IsDirty());
    QVERIFY(!doc.CanUndo());
    // The history starts over with the loaded text as its one entry; the typed "old" is gone from
    // it.
    QCOMPARE(doc.MaxRedo(), 1);
    QVERIFY(!doc.States().toolbar_save);
  }

  void SaveWritesInPlaceOrWhereTheUserSays() {
    QTemporaryDir dir;
    const QString script = dir.filePath("a.ivc");
    // The file ends its line with CR LF, and the save below must write that pair again although
    // the document holds a single separator.
    WriteAll(script, "end\r\n");
    ScriptDocument doc;
    doc.SetSlotPath(ScriptDocument::kScriptSlot, script);
    doc.TakeLoaded(script, ScriptDocument::ReadScriptFile(script).script);
    Type(doc, "msgbox");
    QCOMPARE(doc.DirectSaveTarget(), script);
    QCOMPARE(doc.SaveTo(script).status, ScriptDocument::SaveStatus::kWritten);
    QCOMPARE(ReadAll(script), QByteArray("end\r\nmsgbox"));
    QVERIFY(!doc.IsDirty());
    QVERIFY(!doc.States().save && !doc.States().toolbar_save);

    // Read-only, or the ROM slot current: the user must name the file.
    QFile::setPermissions(script, QFileDevice::ReadOwner);
    QCOMPARE(doc.DirectSaveTarget(), QString());
    // Writable again, so that the next empty target is due to the ROM slot alone.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    doc.SetSlotPath(ScriptDocument::kRomSlot, dir.filePath("game.gba"));
    doc.SetFileIndex(ScriptDocument::kRomSlot);
    QCOMPARE(doc.DirectSaveTarget(), QString());
    // A file that does not exist yet may be written.
    doc.SetSlotPath(ScriptDocument::kScriptSlot, dir.filePath("new.ivc"));
    doc.SetFileIndex(ScriptDocument::kScriptSlot);
    QCOMPARE(doc.DirectSaveTarget(), dir.filePath("new.ivc"));

    // A name the user gave becomes the script slot.
    doc.SetFileIndex(ScriptDocument::kRomSlot);
    QSignalSpy renamed(&doc, &ScriptDocument::SaveAsChosen);
    Type(doc, "!");
    const QString chosen = dir.filePath("b.ivc");
    QCOMPARE(doc.SaveTo(chosen).status, ScriptDocument::SaveStatus::kWritten);
    QCOMPARE(doc.FileIndex(), ScriptDocument::kScriptSlot);
    QCOMPARE(doc.LoadedFile(), chosen);
    QCOMPARE(doc.Caption(), QString("b.ivc"));
    QCOMPARE(renamed.size(), 1);
    QCOMPARE(ReadAll(chosen), QByteArray("end\r\nmsgbox!"));

    // Failures write nothing and leave the document dirty.
    Type(doc, QString(QChar(0x4E2D)));
    // The index counts document characters, where a line break is one: "end" and its separator are
    // 4, "msgbox!" brings it to 11, so the new character sits at 11. Counted in file bytes it
    // would be 12.
    const auto unstorable = doc.SaveTo(chosen);
    QCOMPARE(unstorable.status, ScriptDocument::SaveStatus::kUnstorable);
    QCOMPARE(unstorable.bad_index, qsizetype(11));
    QCOMPARE(ReadAll(chosen), QByteArray("end\r\nmsgbox!"));
    QVERIFY(doc.IsDirty());
    // Takes the unstorable character out, so the next save can fail only because of its folder.
    doc.ReplaceRange(11, 1, QString());
    QCOMPARE(doc.SaveTo(dir.filePath("no/such/folder.ivc")).status,
             ScriptDocument::SaveStatus::kFailed);
    QVERIFY(doc.IsDirty());
  }

  void EditsDirtyTheDocumentAndEnterTheHistory() {
    ScriptDocument doc;
    for (const char* c : {"a", "b", "c"}) Type(doc, c);
    // Three edits and the starting state make four entries.
    QCOMPARE(doc.MaxRedo(), 4);
    QVERIFY(doc.CanUndo());
    QVERIFY(doc.States().save);
    const auto step = doc.Undo();
    QVERIFY(step);
    QCOMPARE(step->delta.removed, QString("c"));
    QVERIFY(doc.CanRedo());
    // Emptying the text makes the document clean again.
    QVERIFY(doc.ReplaceRange(0, doc.Text().size(), QString()));
    doc.TextChanged({1, 1});
    QVERIFY(!doc.IsDirty());
    QVERIFY(!doc.States().save_as);
    // The same text reported again is no change.
    QVERIFY(!doc.ReplaceRange(0, 0, QString()));
  }

  void RequestsCarryTheDocument() {
    QTemporaryDir dir;
    ScriptDocument doc;
    doc.SetSlotPath(ScriptDocument::kScriptSlot, dir.filePath("scripts/a.ivc"));
    doc.SetSlotPath(ScriptDocument::kRomSlot, dir.filePath("game.gba"));
    // The ROM slot is made current on purpose: the include folder below must still come from the
    // script's path, not from the ROM's.
    doc.SetFileIndex(ScriptDocument::kRomSlot);
    Type(doc, QString("#org 0x800") + QChar(kBlockSeparator) + "= Caf\u00E9");
    const std::optional<CompileRequest> compile = doc.MakeCompileRequest(false, true, dir.path());
    QVERIFY(compile);
    QCOMPARE(QString::fromStdString(compile->rom_path), dir.filePath("game.gba"));
    // The block separator becomes CR LF, and é becomes the single byte E9 instead of two UTF-8
    // bytes.
    QCOMPARE(compile->script_text, std::string("#org 0x800\r\n= Caf\xE9"));
    QCOMPARE(QString::fromStdString(compile->include_base), dir.filePath("scripts"));
    QVERIFY(compile->log_enabled && !compile->debug);
    // Asked for with the debug flag, the request leaves the ROM path empty although the slot has
    // one.
    QVERIFY(doc.MakeCompileRequest(true, false, dir.path())->rom_path.empty());
    Type(doc, QString(QChar(0x4E2D)));
    // A character that has no byte in the script encoding gives no request at all, so callers must
    // test the result before using it.
    QVERIFY(!doc.MakeCompileRequest(false, true, dir.path()));

    const DecompileRequest decompile = doc.MakeDecompileRequest("0008A0", {}, true, dir.path());
    // The offset text is read as hexadecimal, leading zeros allowed.
    QCOMPARE(decompile.offset, 0x8A0u);
    QVERIFY(decompile.level_script);
  }

  // The text lives in one QTextDocument: an edit made there is the model's,
  // reported once; colours are no edit; a copy held elsewhere keeps the old
  // text; a large file's lines wait in the model until placed.
  void TheModelsDocumentIsTheText() {
    ScriptDocument doc;
    QTextCursor cursor(doc.TextDocument());
    cursor.insertText("abc\ndef");
    QCOMPARE(doc.Text(), QString("abc") + QChar(kBlockSeparator) + "def");
    // Asking also clears the mark, so a second call without an edit in between returns false.
    QVERIFY(doc.TakeTextChange());
    QVERIFY(!doc.TakeTextChange());

    const QString held = doc.Text();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    cursor.setCharFormat(bold);
    // Compares addresses, not contents: a change of colour or weight must not rebuild the string.
    // `held` keeps its buffer alive, so a new string could not turn up at the same address by
    // chance.
    QCOMPARE(doc.Text().constData(), held.constData());
    QVERIFY(!doc.TakeTextChange());
    // The cursor still has "abc" selected, so this replaces it instead of inserting in front of
    // it.
    cursor.insertText("x");
    QCOMPARE(doc.Text(), QString("x") + QChar(kBlockSeparator) + "def");
    QVERIFY(doc.Text().constData() != held.constData());
    QCOMPARE(held, QString("abc") + QChar(kBlockSeparator) + "def");

    DecodedScript script;
    script.text = QString("one") + QChar(kBlockSeparator) + "two";
    // The 4 is how much text is placed at once: "one" and its separator fill it, and "two" waits.
    // Text() must return both parts joined.
    doc.TakeLoaded("big.ivc", script, 4);
    QCOMPARE(doc.TextDocument()->toRawText(), QString("one") + QChar(kBlockSeparator));
    QCOMPARE(doc.WaitingText(), QString("two"));
    QCOMPARE(doc.Text(), script.text);
    // Moves "tw" into the document and leaves "o" waiting. The text as a whole stays the same, so
    // no change may be reported.
    doc.PlaceWaiting(2);
    QCOMPARE(doc.Text(), script.text);
    QCOMPARE(doc.WaitingText(), QString("o"));
    QVERIFY(!doc.TakeTextChange());
    // Gives up what is still waiting, so the "o" disappears from Text() for good.
    doc.DropWaiting();
    QCOMPARE(doc.Text(), QString("one") + QChar(kBlockSeparator) + "tw");
    QVERIFY(doc.WaitingText().isEmpty());
  }

  void DroppedFilesAndTheCaretStatus() {
    QCOMPARE(SlotForDroppedFile("/a/b.IVC"), ScriptDocument::kScriptSlot);
    QCOMPARE(SlotForDroppedFile("b.ivt"), ScriptDocument::kScriptSlot);
    QCOMPARE(SlotForDroppedFile("/x.gba"), ScriptDocument::kRomSlot);
    QCOMPARE(SlotForDroppedFile("/x.bin"), -1);
    // Only the last part of the path counts; an extension on a folder does not make its files
    // ROMs.
    QCOMPARE(SlotForDroppedFile("/dir.gba/file"), -1);
    QCOMPARE(CaretStatusText(3, 120, 14, 0), QString("Ln 3/120  Col 14  Sel 0"));
  }

  void BindingARomNamesItsGame() {
    QTemporaryDir dir;
    // The description is drawn from the file: the four characters at 0xAC name the game, and
    // 0x200000 bytes are the 2 MB.
    QByteArray rom(0x200000, '\xFF');
    rom.replace(0xAC, 4, "BPEE");
    WriteAll(dir.filePath("em.gba"), rom);
    ScriptDocument doc;
    QSignalSpy bound(&doc, &ScriptDocument::RomBound);
    doc.SetSlotPath(ScriptDocument::kRomSlot, dir.filePath("em.gba"));
    QCOMPARE(bound.size(), 1);
    QCOMPARE(bound.front().front().toString(), QString("Emerald (BPEE), 2 MB"));
    // A file that is missing sends no second signal but must clear the old description, or the
    // previous game's name would stay.
    doc.SetSlotPath(ScriptDocument::kRomSlot, dir.filePath("missing.gba"));
    QCOMPARE(bound.size(), 1);
    QCOMPARE(doc.RomDescription(), QString());
  }
};

// Runs with a core application and no GUI, so tests added here must not create widgets.
QTEST_GUILESS_MAIN(ScriptDocumentTest)
#include "script_document_test.moc"
