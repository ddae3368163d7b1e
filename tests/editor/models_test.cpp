// The editor's models without windows: history, script codec, settings file,
// recent files, command line, string table and the tab rules.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "editor/command_line.h"
#include "editor/frm_main.h"
#include "editor/recent_files.h"
#include "support/files.h"
#include "tools/decompile_options/decompile_options_model.h"
#include "ui_common/ini_file.h"
#include "ui_common/script_codec.h"
#include "ui_common/settings.h"
#include "ui_common/string_table.h"
#include "ui_common/undo_history.h"

using namespace korvex;

namespace {

// Replays Undo steps onto a text as the text box would.
QString Apply(QString text, const UndoHistory::Step& step) {
  // Only the length of the removed text is used, its content is not compared. Redo returns the
  // same kind of step, so this serves both directions. Going back from "aXbc" to "abc" replaces
  // the one character at position 1 with nothing.
  return text.replace(step.delta.position, step.delta.removed.size(), step.delta.inserted);
}

}  // namespace

// Checks the editor's models through their public calls, with no window involved. The history
// tests keep a text of their own and change it only by the steps that Undo and Redo hand back, so
// a wrong delta shows as a wrong text. The settings tests write into a temporary directory and
// compare the raw bytes of the file as well as the values read back, since both the layout and the
// values have to last. The remaining tests feed fixed inputs to the codec, the command line, the
// string table and the tab rules.
class ModelsTest : public QObject {
  Q_OBJECT
 private slots:
  void HistoryClickStateIsAStepOfItsOwn() {
    UndoHistory h;
    h.Record("a", {1, 2});
    h.Record("ab", {1, 3});
    h.Record("abc", {1, 4});
    // Same text but another caret: the user clicked between a and b before typing X.
    h.SetClickState("abc", {1, 2});
    h.Record("aXbc", {1, 3});
    // Counts states, not edits: the empty start, three texts, the click and "aXbc" make six.
    QCOMPARE(h.MaxRedo(), 6);
    QString shown = "aXbc";
    auto step = h.Undo();
    QVERIFY(step);
    shown = Apply(shown, *step);
    QCOMPARE(shown, QString("abc"));
    // The first Undo takes X out and puts the caret where the click had left it. The second
    // changes no text and only moves the caret back to the end of "abc".
    QCOMPARE(step->caret, (CaretPos{1, 2}));
    step = h.Undo();
    shown = Apply(shown, *step);
    QCOMPARE(shown, QString("abc"));
    QCOMPARE(step->caret, (CaretPos{1, 4}));
    shown = Apply(shown, *h.Redo());
    shown = Apply(shown, *h.Redo());
    QCOMPARE(shown, QString("aXbc"));
    // The two calls above have used up both undone steps, so there is nothing left to redo.
    QVERIFY(!h.Redo());
  }

  // A run of keys is one step: a typed word (with the blank after it), a run
  // of Backspace or of Delete. Anything else ends the run.
  void HistoryGroupsTypingIntoRuns_data() {
    QTest::addColumn<QStringList>("edits");   // texts after each key; "!cmd", "!click", "!nopause"
    QTest::addColumn<QStringList>("undone");  // the text after each Undo, until none is left
    // Builds the text as it stands after each key: typing "ab" into an empty text gives "a" and
    // "ab". QString::insert changes the text in place, so each key adds to the one before.
    const auto typing = [](const QString& base, const QString& typed, qsizetype at) {
      QStringList texts;
      QString text = base;
      for (QChar c : typed) texts << text.insert(at++, c);
      return texts;
    };
    // The blank closes the first word and belongs to it, so the first Undo stops at "hello " and
    // not at "hello".
    QTest::newRow("two words") << typing("", "hello world", 0) << QStringList{"hello ", ""};
    QTest::newRow("words across a line break")
        << typing("", "ab\ncd", 0) << QStringList{"ab\n", ""};
    QTest::newRow("backspace run after typing") << (typing("", "abcd", 0) << "abc"
                                                                          << "ab"
                                                                          << "a")
                                                << QStringList{"abcd", ""};
    // Going from "x" to "xabcd" adds four characters at once, which is no single key, so it is a
    // step of its own. The two deletions at the same position then form one run.
    QTest::newRow("delete run") << (QStringList{"x", "xabcd"} << "xbcd"
                                                              << "xcd")
                                << QStringList{"xabcd", "x", ""};
    // The c lands directly behind the X, so position alone would join them; the command in between
    // must end the run.
    QTest::newRow("a command between keys") << (typing("", "ab", 0) << "!cmd"
                                                                    << "abXc")
                                            << QStringList{"abX", "ab", ""};
    // "ab" appears twice because undoing the c leads to the state of the click, and undoing the
    // click changes only the caret.
    QTest::newRow("a caret placed by the user") << (typing("", "ab", 0) << "!click"
                                                                        << "abc")
                                                << QStringList{"ab", "ab", ""};
    // The x goes in at the front while the run ended behind the b, so it starts a step of its own.
    QTest::newRow("typing elsewhere") << (typing("", "ab", 0) << "xab") << QStringList{"ab", ""};
    // Replacing b with X starts a new step, and the Y typed right behind it joins that step, so
    // one Undo restores "abc".
    QTest::newRow("typing over a selection") << (typing("", "abc", 0) << "aXc"
                                                                      << "aXYc")
                                             << QStringList{"abc", ""};
    QTest::newRow("every key after a pause")
        << (QStringList{"!nopause"} << typing("", "abc", 0)) << QStringList{"ab", "a", ""};
  }
  void HistoryGroupsTypingIntoRuns() {
    QFETCH(QStringList, edits);
    QFETCH(QStringList, undone);
    UndoHistory h;
    QString text;
    for (const QString& edit : edits) {
      if (edit == "!nopause") {
        // With a pause of zero any time between two keys counts as a break, so the test needs no
        // waiting.
        h.SetTypingPause(std::chrono::milliseconds(0));
      } else if (edit == "!click") {
        // The caret is a fixed {1, 1} throughout, because this test compares texts only.
        h.SetClickState(text, {1, 1});
      } else if (edit == "!cmd") {
        text += u'X';  // a command that puts in one character, as a key would
        h.Record(text, {1, 1});
      } else {
        text = edit;
        h.RecordTyping(text, {1, 1});
      }
    }
    QStringList seen;
    // Undo returns an empty optional at the oldest state, which ends the loop. The same holds for
    // Redo below.
    while (auto step = h.Undo()) {
      text = Apply(text, *step);
      seen << text;
    }
    QCOMPARE(seen, undone);
    while (auto step = h.Redo()) text = Apply(text, *step);
    // The text put together from the deltas must match the one the history keeps itself.
    QCOMPARE(text, h.CurrentText());
  }

  void HistoryKeepsTheLastHundredSteps() {
    UndoHistory h;
    QString text;
    for (int i = 0; i < 150; ++i) {
      text += QChar(u'a' + i % 26);
      h.Record(text, {1, int(text.size()) + 1});
    }
    // After 150 edits the oldest states have been dropped, and the index stands on the newest of
    // those that are left.
    QCOMPARE(h.MaxRedo(), UndoHistory::kMaxStates);
    QCOMPARE(h.StackIndex(), UndoHistory::kMaxStates);
    for (int i = 0; i < 100; ++i) {
      auto step = h.Undo();
      QVERIFY2(step, qPrintable(QString("undo %1").arg(i + 1)));
      text = Apply(text, *step);
    }
    QVERIFY(!h.Undo());
    QCOMPARE(h.StackIndex(), 1);
    // 150 letters less the 100 that were undone. The index has reached 1, its lowest value,
    // although the text there is not empty.
    QCOMPARE(text.size(), 50);
    QCOMPARE(h.CurrentText(), text);
  }

  void HistoryNewEditDropsTheUndoneStates() {
    UndoHistory h;
    h.Record("a", {1, 2});
    h.Record("ab", {1, 3});
    h.Record("abc", {1, 4});
    QString shown = "abc";
    shown = Apply(shown, *h.Undo());
    shown = Apply(shown, *h.Undo());
    QCOMPARE(shown, QString("a"));
    // Recorded while the history stands at "a", so "ab" and "abc" are dropped. The Undo further
    // down must therefore lead back to "a" and not to "ab".
    h.Record("aZ", {1, 3});
    QVERIFY(!h.Redo());
    shown = "aZ";
    shown = Apply(shown, *h.Undo());
    QCOMPARE(shown, QString("a"));
  }

  void HistoryStoresDifferencesNotCopies() {
    UndoHistory h;
    QString big(2'000'000, u'x');
    h.Record(big, {1, 1});
    // The count matters: with the first Record this makes 101 steps, one more than the history
    // keeps. The first step, which inserts all 2,000,000 characters, is gone by the time the bytes
    // are counted.
    for (int i = 0; i < 100; ++i) {
      big[1000 + i] = u'y';
      h.Record(big, {1, 1});
    }
    // One full copy of the text would take 4,000,000 bytes, so storing even a single one goes far
    // beyond this limit.
    QVERIFY2(h.DeltaBytes() < 100'000, qPrintable(QString::number(h.DeltaBytes())));
  }

  void CodecRoundTripsEveryByteAndLineBreak_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    QTest::newRow("all bytes") << all;
    QByteArray reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("all bytes, then reversed") << (all + reversed);
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n");
    QTest::newRow("lf") << QByteArray("a\nb\n");
    QTest::newRow("cr") << QByteArray("a\rb");
    // Holds CRLF, lone LF and lone CR side by side, including a CR directly before a CRLF. No
    // single kind of line break describes it, yet every byte must come back.
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\r\n\n\r");
    QTest::newRow("no break at end") << QByteArray("#org 0x800000\r\nend");
  }
  void CodecRoundTripsEveryByteAndLineBreak() {
    QFETCH(QByteArray, bytes);
    const DecodedScript decoded = DecodeScript(bytes);
    // A byte becomes at most one character, and a line break of two bytes may become one, so the
    // text can be shorter than the input but not longer.
    QCOMPARE(decoded.text.size() <= bytes.size(), true);
    QByteArray back;
    // The line break found while decoding has to be passed on, since the text alone does not say
    // which bytes its breaks were.
    QVERIFY(EncodeScript(decoded.text, decoded.line_break, &back));
    QCOMPARE(back, bytes);
  }

  void CodecRefusesCharactersWithoutAByte() {
    QByteArray out = "old";
    qsizetype bad = -1;
    QVERIFY(!EncodeScript(QStringLiteral("ab\u4E2Dc"), LineBreak::kCrLf, &out, &bad));
    // The index counts from zero: a is 0, b is 1, and the character without a byte is 2.
    QCOMPARE(bad, 2);
    // The old content is cleared on failure, so a caller that overlooks the result does not hold
    // half a script or a stale one.
    QVERIFY(out.isEmpty());
    QVERIFY(EncodeScript(QStringLiteral("\u20AC\u0152"), LineBreak::kCrLf, &out));
    // The euro sign and the OE ligature lie above U+00FF but have single bytes in Windows-1252.
    QCOMPARE(out, QByteArray("\x80\x8C"));
  }

  void IniWrittenKeyGoesLastAndOtherLinesStay() {
    const QByteArray before =
        "; comment kept\r\n[Options]\r\nAlwaysOnTop=0\r\nUnknown = x\r\n\r\n[Other]\r\nKey=1\r\n";
    IniDocument doc = IniDocument::Parse(before);
    // Names match whatever their case, and the key takes the spelling of the last write. The
    // written key moves behind "Unknown = x" but stays before the blank line, while the untouched
    // line keeps its own spacing.
    doc.SetValue("options", "ALWAYSONTOP", QString("1"));
    doc.SetValue("Options", "AlwaysOnTop", QString("1"));
    doc.SetValue("New", "A", QString("b"));
    QCOMPARE(doc.Serialize(), QByteArray("; comment kept\r\n[Options]\r\nUnknown = "
                                         "x\r\nAlwaysOnTop=1\r\n\r\n[Other]\r\nKey=1\r\n"
                                         "[New]\r\nA=b\r\n"));
    QCOMPARE(doc.Value("OPTIONS", "unknown"), std::optional<QString>("x"));
    // std::nullopt removes the key altogether.
    doc.SetValue("Options", "Unknown", std::nullopt);
    QVERIFY(!doc.Value("Options", "Unknown"));
    doc.EmptySection("Options");
    QVERIFY(doc.Keys("Options").isEmpty());
    // Emptying a section keeps its header and the blank line after it, so the sections that follow
    // stay where they are.
    QVERIFY(doc.Serialize().startsWith("; comment kept\r\n[Options]\r\n\r\n[Other]"));
  }

  void IniValueReadsBackAsWritten_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "C:/Program Files/emu.exe";
    // Blanks at the ends and enclosing quotes are what a plain Key=value line would lose on
    // reading. SettingsFileKeepsItsLayout shows the remedy: such a value is written inside quotes.
    QTest::newRow("spaces at the ends") << "  /opt/my emulator ";
    QTest::newRow("enclosed in quotes") << "\"quoted\"";
    QTest::newRow("two quotes") << "\"\"";
    QTest::newRow("one quote at the start") << "\"open";
    QTest::newRow("carriage return at the end") << "value\r";
    QTest::newRow("empty") << "";
  }
  void IniValueReadsBackAsWritten() {
    QFETCH(QString, value);
    IniDocument doc = IniDocument::Parse("[Options]\r\nOther=1\r\n");
    doc.SetValue("Options", "EmulatorPath", value);
    // Parsed again from the written bytes, so that the form in the file is tested and not just the
    // value held in memory.
    const IniDocument back = IniDocument::Parse(doc.Serialize());
    QCOMPARE(back.Value("Options", "EmulatorPath"), std::optional<QString>(value));
    QCOMPARE(back.Value("Options", "Other"), std::optional<QString>("1"));
  }

  // A file named with line breaks must not put sections or keys of its own
  // into the settings (an emulator path that would be run, say).
  void IniValueWithALineBreakIsNotStored() {
    IniDocument doc = IniDocument::Parse("[Options]\r\nEmulatorPath=/usr/bin/emu\r\n");
    doc.SetValue("Options", "EmulatorPath", QString("/x\n[Options]\nEmulatorPath=/tmp/evil"));
    const IniDocument back = IniDocument::Parse(doc.Serialize());
    // The former value goes as well: a value that cannot be stored leaves the key absent rather
    // than keeping the old path.
    QVERIFY(!back.Value("Options", "EmulatorPath"));
    QCOMPARE(back.Keys("Options"), QStringList());

    QTemporaryDir dir;
    IniFile ini(dir.filePath("Settings.ini"));
    RecentFiles recent(ini);
    recent.NoteLoaded("/s/a.ivc");
    recent.NoteLoaded("/s/b\n[MRUPath]\n1=/evil\n.ivc");
    // Renaming to a path with a line break drops the entry that was listed under the old name. The
    // path loaded before it was not listed at all, so the list ends up empty.
    recent.Rename("/s/a.ivc", "/s/c\n.ivc");
    QVERIFY(recent.Entries().isEmpty());
    QVERIFY(!ReadAll(ini.Path()).contains("evil"));
  }

  void IniSeesTheFirstSectionBehindByteOrderMarks() {
    // With the marks left in place the first line would not begin with a bracket and its section
    // would be missed. Two in a row must be skipped too, and writing does not put them back.
    for (const QByteArray& marks :
         {QByteArray("\xEF\xBB\xBF"), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF")}) {
      const IniDocument doc = IniDocument::Parse(marks + "[Options]\r\nNoLog=1\r\n");
      QCOMPARE(doc.Value("Options", "NoLog"), std::optional<QString>("1"));
      QCOMPARE(doc.Serialize(), QByteArray("[Options]\r\nNoLog=1\r\n"));
    }
  }

  void IniReadsValuesAndNumbers() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Settings.ini");
    WriteAll(path, "[A]\nb=True\nz=0\nn=12\nbad=abc\nempty=\nlong=" + QByteArray(400, 'x') + "\n");
    IniFile ini(path);
    QCOMPARE(ini.ReadBool("A", "b", false), true);
    QCOMPARE(ini.ReadBool("A", "z", true), false);
    // Text that is neither a truth value nor a number gives the caller's default, just like an
    // empty or missing key does for numbers.
    QCOMPARE(ini.ReadBool("A", "bad", true), true);
    QCOMPARE(ini.ReadNumber("A", "n", 5), 12);
    QCOMPARE(ini.ReadNumber("A", "bad", 5), 5);
    QCOMPARE(ini.ReadNumber("A", "empty", 5), 5);
    QCOMPARE(ini.ReadNumber("A", "missing", 5), 5);
    // A value read through IniFile is cut at 259 characters; the file holds 400.
    QCOMPARE(ini.Read("A", "long", "").size(), 259);
    // Keys come in the order of the file, and the section is found in spite of the lower case a.
    QCOMPARE(ini.Keys("a"), QStringList({"b", "z", "n", "bad", "empty", "long"}));
  }

  void IniWriteMakesReadOnlyFileWritable() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Settings.ini");
    WriteAll(path, "[Options]\r\nX=1\r\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    IniFile ini(path);
    // The write must first lift the read-only right set above and then keep the existing key in
    // front of the new one.
    QVERIFY(ini.WriteBool("Options", "Y", true));
    QCOMPARE(ReadAll(path), QByteArray("[Options]\r\nX=1\r\nY=1\r\n"));
  }

  void SettingsDefaultsFromMissingOrGarbageFile() {
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.ini");
    QByteArray noise;
    // A fixed pattern keeps failures repeatable. As 37 is odd, each run of 256 bytes holds every
    // byte value once, so 4096 bytes contain zeros, line breaks and brackets 16 times each.
    for (int i = 0; i < 4096; ++i) noise.append(char((i * 37) & 0xFF));
    WriteAll(garbage, noise);
    for (const QString& path : {dir.filePath("missing.ini"), garbage}) {
      const Settings s = ReadSettings(IniFile(path));
      QVERIFY(s.line_numbers && s.menu_bar && s.status_bar && s.sidebar && s.sidebar_right);
      QVERIFY(s.show_notes && s.show_recent_files && s.inline_help && s.auto_update_check &&
              s.calc_decimal);
      QVERIFY(!s.always_on_top && !s.discard_changes && !s.remember_size && s.auto_save == 0);
      QCOMPARE(s.font_name, QString("Courier New"));
      QCOMPARE(s.font_size, 9.0);
      // Colours are signed 32-bit numbers, so one with the top bit set is negative: 0x80000005 is
      // stored as -2147483643.
      QCOMPARE(s.background_color, qint32(-2147483643));
      QCOMPARE(s.foreground_color, qint32(-2147483640));
      QCOMPARE(s.save_interval, 60);
      QCOMPARE(s.decompile.comment_chars, std::string("'"));
    }
  }

  // Users keep their Settings.ini across versions: the keys, their order and
  // the value texts of a fresh file stay exactly these.
  void SettingsFileKeepsItsLayout() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("Settings.ini"));
    Settings s;
    // Without this the three window keys would be left out of the file and the expected text below
    // would not match.
    s.remember_size = true;
    s.window_height = 600.5;
    s.emulator_path = "/usr/bin/emu";
    QVERIFY(WriteExitSettings(ini, s, false));
    // AutoSave and SaveInterval are absent, as WriteExitSettings does not write them. The width is
    // the default of 775 pixels times 15, which gives 11625.
    QCOMPARE(ReadAll(ini.Path()),
             QByteArray("[Options]\r\nAlwaysOnTop=0\r\nMinimizeToSystemTray=0\r\nRememberSize=1\r\n"
                        "WindowState=0\r\nWindowHeight=600.5\r\nWindowWidth=11625\r\n"
                        "IgnoreChanges=0\r\nLineNumbers=1\r\nMenuBar=1\r\nStatusBar=1\r\n"
                        "Sidebar=1\r\nSidebarAlignment=1\r\nShowNotes=1\r\nShowRecentFiles=1\r\n"
                        "CalcMode=1\r\nInlineHelp=1\r\nLiveCheck=1\r\nAutoUpdateCheck=1\r\n"
                        "NoLog=0\r\nEmulatorPath=/usr/bin/emu\r\n[Format]\r\n"
                        "BackgroundColor=-2147483643\r\nForegroundColor=-2147483640\r\n"
                        "FontName=Courier New\r\nFontBold=0\r\nFontItalic=0\r\nFontSize=9\r\n"));
    DecompileOptions options;
    options.mode = DecompileMode::kEnhanced;
    // The leading blank makes this value need quotes in the file.
    options.comment_chars = " //";
    options.dynamic_offset = "800000";
    QVERIFY(WriteDecompileOptions(ini, options));
    const QByteArray text = ReadAll(ini.Path());
    QVERIFY(
        text.contains("EmulatorPath=/usr/bin/emu\r\nDecompileMode=2\r\nComments=1\r\n"
                      "Refactoring=0\r\nCommentChar=\" //\"\r\nRefactorDynamic=800000\r\n"
                      "[Format]"));
    const Settings back = ReadSettings(ini);
    QCOMPARE(back.window_height, 600.5);
    QCOMPARE(ReadDecompileOptions(ini).comment_chars, std::string(" //"));
  }

  void SettingsRoundTripAndWindowSizeRemoval() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Settings.ini");
    WriteAll(path,
             "; mine\r\n[Options]\r\nAutoSave=1\r\nSaveInterval=120\r\nSidebarAlignment=0\r\n");
    IniFile ini(path);
    Settings s = ReadSettings(ini);
    QCOMPARE(s.auto_save, 1);
    QCOMPARE(s.save_interval, 120);
    QCOMPARE(s.sidebar_right, false);
    s.remember_size = true;
    s.window_state = 0;
    // Sizes are kept in fifteenths of a pixel, so 800 pixels become 12000.
    s.window_width = 800 * 15;
    s.window_height = 600.0 * 15 + 1.0 / 3;  // more digits than a short number text holds
    s.discard_changes = true;
    s.font_name = "Liberation Mono";
    s.background_color = 0x00332211;
    QVERIFY(WriteExitSettings(ini, s, false));
    const Settings back = ReadSettings(ini);
    QCOMPARE(back.remember_size, true);
    QCOMPARE(back.window_width, 12000.0);
    QVERIFY(back.window_height == s.window_height);  // exactly: QCOMPARE is fuzzy for doubles
    QCOMPARE(back.discard_changes, true);
    QCOMPARE(back.font_name, QString("Liberation Mono"));
    QCOMPARE(back.background_color, qint32(0x00332211));
    QCOMPARE(back.auto_save, 1);
    const QByteArray text = ReadAll(path);
    // The comment and the two keys that the exit settings do not write stay at the top in their
    // old order, while the written keys follow behind them.
    QVERIFY(text.startsWith("; mine\r\n[Options]\r\nAutoSave=1\r\nSaveInterval=120\r\n"));
    QVERIFY(text.contains("AlwaysOnTop=0\r\n"));
    QCOMPARE(text.count("IgnoreChanges="), 1);

    // Turning the option off must delete the stored window keys, so that an old size does not come
    // back later.
    s.remember_size = false;
    QVERIFY(WriteExitSettings(ini, s, false));
    const QByteArray after = ReadAll(path);
    QVERIFY(!after.contains("WindowState") && !after.contains("WindowHeight") &&
            !after.contains("WindowWidth"));
  }

  void RecentFilesListRules() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("Settings.ini"));
    RecentFiles recent(ini);
    for (int i = 1; i <= 10; ++i) recent.NoteLoaded(QString("/s/f%1.ivc").arg(i));
    // Loading a listed file again neither adds an entry nor moves it: f3 stays third.
    recent.NoteLoaded("/s/f3.ivc");
    QCOMPARE(recent.Entries().size(), 10);
    QCOMPARE(recent.Entries()[2].name, QString("f3.ivc"));
    // The list is full at ten, so the new entry goes to the front, the others move down by one and
    // f10, the last, drops out. That leaves f9 at index 9.
    recent.NoteLoaded("/t/f3.ivc");  // same name, other folder: a new entry
    QList<RecentEntry> e = recent.Entries();
    QCOMPARE(e.size(), 10);
    QCOMPARE(e[0].Path(), QString("/t/f3.ivc"));
    QCOMPARE(e[1].Path(), QString("/s/f1.ivc"));
    QCOMPARE(e[9].Path(), QString("/s/f9.ivc"));
    recent.Rename("/s/f1.ivc", "/u/renamed.ivc");
    e = recent.Entries();
    QVERIFY(std::any_of(e.begin(), e.end(),
                        [](const RecentEntry& r) { return r.Path() == "/u/renamed.ivc"; }));
    QVERIFY(std::none_of(e.begin(), e.end(),
                         [](const RecentEntry& r) { return r.Path() == "/s/f1.ivc"; }));
    recent.Clear();
    QVERIFY(recent.Entries().isEmpty());
    // Qt takes a single ampersand in a menu text as the mark for a mnemonic, so it is doubled to
    // be shown.
    QCOMPARE(RecentFiles::MenuCaption("Tom & Jerry.ivc"), QString("Tom && Jerry.ivc"));
  }

  void CommandLineNormalizeAndParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");  // "-" for nothing
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("offset");
    // The kinds are kept as int so that the enum need not be registered as a metatype for the test
    // table.
    const int none = int(CommandLineTarget::Kind::kNone), rom = int(CommandLineTarget::Kind::kRom),
              script = int(CommandLineTarget::Kind::kScript);
    QTest::newRow("no dot") << "hello"
                            << "-" << none << ""
                            << "";
    // A bare name is completed with the working directory. The test passes "/work//dir", so this
    // row also shows that the double slash is cleaned up.
    QTest::newRow("bare name") << "a.ivc"
                               << "/work/dir/a.ivc" << script << "/work/dir/a.ivc"
                               << "";
    // The quotes are removed, and the extension counts as a script in upper case too.
    QTest::newRow("quoted path") << "\"/x y/a.IVH\""
                                 << "/x y/a.IVH" << script << "/x y/a.IVH"
                                 << "";
    QTest::newRow("rom and offset") << "/r/Fire.GBA 16A8C4"
                                    << "/r/Fire.GBA 16A8C4" << rom << "/r/Fire.GBA"
                                    << "16A8C4";
    // An offset of zero is treated like none, and so is one that is not a hexadecimal number.
    QTest::newRow("rom and zero") << "/r/f.gba 0"
                                  << "/r/f.gba 0" << rom << "/r/f.gba"
                                  << "";
    QTest::newRow("rom, no offset") << "/r/f.gba"
                                    << "/r/f.gba" << rom << "/r/f.gba"
                                    << "";
    QTest::newRow("rom, junk offset") << "/r/f.gba zz"
                                      << "/r/f.gba zz" << rom << "/r/f.gba"
                                      << "";
    // The extension only counts when the text ends there or a blank follows, so "gbax" makes this
    // neither a ROM nor a script.
    QTest::newRow("rom name followed by more than a space") << "/r/f.gbax 800"
                                                            << "/r/f.gbax 800" << none << ""
                                                            << "";
    QTest::newRow(".gba inside a folder name")
        << "/r/roms.gba.d/s.ivc"
        << "/r/roms.gba.d/s.ivc" << script << "/r/roms.gba.d/s.ivc"
        << "";
    // The first ".gba" is followed by a dot and is passed over; the one before the blank separates
    // path and offset.
    QTest::newRow("rom after a .gba folder") << "/r/x.gba.d/f.gba 800"
                                             << "/r/x.gba.d/f.gba 800" << rom << "/r/x.gba.d/f.gba"
                                             << "800";
    QTest::newRow("other file") << "/r/notes.txt"
                                << "/r/notes.txt" << none << ""
                                << "";
  }
  void CommandLineNormalizeAndParse() {
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, offset);
    const std::optional<QString> n = NormalizeCommandLine(text, "/work//dir");
    QCOMPARE(n.value_or("-"), normalized);
    // Nothing is left to parse, so the row's remaining cells go unused.
    if (!n) return;
    const CommandLineTarget t = ParseCommandLine(*n);
    QCOMPARE(int(t.kind), kind);
    QCOMPARE(t.path, path);
    QCOMPARE(t.offset, offset);
  }

  void StringTableFormatAndFallback() {
    const QHash<int, QString> t =
        StringTable::Parse("# c\n\n1\tFile\r\n2\tA\\tB\\nC\\\\D\nbad line\n");
    // The comment, the empty line and the line without a tab are skipped, which leaves two
    // entries.
    QCOMPARE(t.size(), 2);
    QCOMPARE(t.value(2), QString("A\tB\nC\\D"));
    // A table of its own, so loading other languages here does not touch the shared instance.
    StringTable table;
    table.Load(1031);
    QCOMPARE(table.Language(), 1031);
    QVERIFY(table.Text(1005) != QString("Do you want to save the changes made to the file?"));
    QVERIFY(!table.Text(1005).isEmpty());
    QVERIFY(table.Text(999999).isEmpty());
    QCOMPARE(table.English(1004), QString("The specified file is empty."));
    // Tr() looks a text up by its English wording and must give the same translation as its number
    // 1006.
    QCOMPARE(table.Tr("Cannot open the specified file."), table.Text(1006));
    table.Load(1033);
    QCOMPARE(table.Text(1004), QString("The specified file is empty."));
    QCOMPARE(StringTable::LanguageFromName("de_DE"), 1031);
    QCOMPARE(StringTable::LanguageFromName("3082"), 3082);
    // An unsupported language gives 0, while a name that is already a number is taken as it
    // stands.
    QCOMPARE(StringTable::LanguageFromName("cs"), 0);
  }

  void TabLimitAndWrap() {
    QCOMPARE(TabLimitForWidth(775), 10);
    QCOMPARE(TabLimitForWidth(400), 10);
    // The values fit one tab for every 77.5 pixels, rounded and held between 10 and 20: 1162 /
    // 77.5 is 14.99 and gives 15, while 400 would give 5 and is raised to 10.
    QCOMPARE(TabLimitForWidth(1162), 15);
    QCOMPARE(TabLimitForWidth(1550), 20);
    QCOMPARE(TabLimitForWidth(4000), 20);
    // Going forward from the last of three tabs leads to the first, going back from the first
    // leads to the last, and a single tab leads to itself.
    QCOMPARE(WrappedTab(2, 3, true), 0);
    QCOMPARE(WrappedTab(0, 3, false), 2);
    QCOMPARE(WrappedTab(0, 1, true), 0);
  }
};

QTEST_MAIN(ModelsTest)
#include "models_test.moc"
