// The Batch Compiler on real script files, a real ROM image and a real
// Settings.ini, driven through its widgets.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "support/dialog_driver.h"
#include "support/rom_builder.h"
#include "test_registry.h"
#include "tools/batch_compiler/frm_batch_compiler.h"
#include "tools/compiler_output/frm_compiler_output.h"
#include "ui_common/ini_file.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;

// 8 MiB. original_ and the file on disk are both built with this size, and a compile must not
// change the file's length.
constexpr std::size_t kRomSize = 0x800000;

// Every test starts from a new folder, ROM, compiler state and output window made by init. Window
// opens the compiler with callbacks into this fixture, and Ready adds the ROM, the scripts folder
// and the ticks. Tests then compile and compare the result lists, the output model and the ROM
// bytes.
class BatchCompilerTest : public QObject {
  Q_OBJECT

 private:
  // Held by pointer so that init can give each test its own folder and cleanup can drop it.
  std::unique_ptr<testing::TempDir> dir_;
  CompilerState state_;
  // The negative of what the host callbacks speak of: log_shown returns its opposite and
  // set_log_shown stores the opposite.
  bool no_log_ = false;
  std::unique_ptr<FrmCompilerOutput> output_;
  // The ROM's bytes before any compile, kept in memory so that a test can compare the whole file
  // and catch stray writes.
  std::vector<std::uint8_t> original_;

  fs::path Data() const { return *dir_ / "data"; }
  fs::path Scripts() const { return *dir_ / "scripts"; }
  fs::path Rom() const { return *dir_ / "rom.gba"; }
  static QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

  void Write(const fs::path& path, const std::string& text) {
    // Opening truncates, so a second Write to the same path replaces the script. The temporary
    // stream closes at the end of the statement, which puts the text on disk before the next line
    // runs.
    std::ofstream(path, std::ios::binary) << text;
  }

  std::unique_ptr<FrmBatchCompiler> Window() {
    BatchCompilerHost host;
    host.settings_path = Q(*dir_ / "Settings.ini");
    host.program_folder = Q(Data());
    // The window works on the fixture's own state, and the callbacks below capture this, so a
    // window must not outlive the fixture's members.
    host.state = &state_;
    host.log_shown = [this] { return !no_log_; };
    host.set_log_shown = [this](bool shown) { no_log_ = !shown; };
    // Looked up at call time, so the window gets whatever output window init made last.
    host.output = [this] { return output_.get(); };
    auto window = std::make_unique<FrmBatchCompiler>(std::move(host), nullptr);
    window->Open();
    return window;
  }

  // A window on the scripts folder with the ROM chosen and the named rows ticked.
  std::unique_ptr<FrmBatchCompiler> Ready(const QStringList& ticked) {
    auto window = Window();
    window->SetRomPath(Q(Rom()));
    // Setting the folder fills the lists again with unticked rows, so the ticks have to come after
    // it.
    window->SetFolder(Q(Scripts()));
    for (QListWidget* list : {window->lstScripts(), window->lstHeaders()}) {
      for (int i = 0; i < list->count(); ++i) {
        // Names are matched exactly, and one found in neither list is skipped without an error; a
        // misspelled name simply leaves its row unticked.
        if (ticked.contains(list->item(i)->text())) list->item(i)->setCheckState(Qt::Checked);
      }
    }
    return window;
  }

  static QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }

 private slots:
  void init() {
    // Must come first, because Data, Scripts and Rom all build their paths from it.
    dir_ = std::make_unique<testing::TempDir>();
    fs::create_directory(Data());
    fs::create_directory(Scripts());
    Write(Data() / "std.ivh", "#define MSG_NORMAL 0x6\n");
    Write(Data() / "stditems.ivh", "#define ITEM_POTION 0xD\n");
    // The same recipe is run twice, once into memory and once into the file, so the two start out
    // byte for byte equal.
    original_ = testing::RomBuilder(kRomSize, 0xFF).Game("BPR").Build();
    testing::RomBuilder(kRomSize, 0xFF).Game("BPR").WriteTo(Rom());
    state_ = {};
    no_log_ = false;
    output_ = std::make_unique<FrmCompilerOutput>(nullptr);
  }
  void cleanup() {
    output_.reset();
    dir_.reset();
  }

  void listsLeaveOutTheStandardHeadersInAnyCase() {
    for (const char* name : {"b.ivc", "A.ivc", "STD.IVH", "StdItems.ivh", "stdpoke.IVH",
                             "stdattacks.ivh", "stdx.ivh", "z.ivh", "my.ivh", "notes.txt"}) {
      Write(Scripts() / name, "");
    }
    // The filter compares whole names, not the "std" prefix: STD.IVH and stdpoke.IVH go, while
    // stdx.ivh stays. Scripts and notes.txt fall out by their extension.
    QCOMPARE(ListHeaders(Q(Scripts())), (QStringList{"my.ivh", "stdx.ivh", "z.ivh"}));
    auto window = Ready({});
    QCOMPARE(Rows(window->lstScripts()), (QStringList{"A.ivc", "b.ivc"}));
    QCOMPARE(Rows(window->lstHeaders()), (QStringList{"my.ivh", "stdx.ivh", "z.ivh"}));

    // F5 reads the folder again.
    Write(Scripts() / "c.ivc", "");
    QTest::keyClick(window.get(), Qt::Key_F5);
    QCOMPARE(Rows(window->lstScripts()), (QStringList{"A.ivc", "b.ivc", "c.ivc"}));
  }

  void controlsFollowTheTicksAndTheRom() {
    Write(Scripts() / "a.ivc", "");
    Write(Scripts() / "h.ivh", "");
    auto window = Window();
    QVERIFY(!window->cmdCompile()->isEnabled());
    window->SetFolder(Q(Scripts()));
    QVERIFY(!window->cmdCompile()->isEnabled());  // no ROM yet

    // The active document's ROM fills only an empty box.
    window->DocumentActivated(Q(Scripts() / "a.ivc"));
    // A script is no ROM, so activating it leaves the box empty.
    QVERIFY(window->txtRom()->text().isEmpty());
    window->DocumentActivated(Q(Rom()));
    QCOMPARE(window->txtRom()->text(), Q(Rom()));
    window->DocumentActivated(Q(*dir_ / "other.gba"));
    QCOMPARE(window->txtRom()->text(), Q(Rom()));
    QVERIFY(window->cmdCompile()->isEnabled());

    window->chkSelectAll()->click();
    QCOMPARE(window->chkSelectAll()->text(), QStringLiteral("Deselect All"));
    QCOMPARE(window->lstScripts()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(window->lstHeaders()->item(0)->checkState(), Qt::Checked);
    window->chkSelectAll()->click();
    QCOMPARE(window->chkSelectAll()->text(), QStringLiteral("Select All"));
    QCOMPARE(window->lstHeaders()->item(0)->checkState(), Qt::Unchecked);

    // The box follows the rows: F5 lists them unticked, one row unticked by
    // hand is no longer "all", and ticking the last one makes it so.
    const auto in_step = [&](bool all) {
      // Tick and caption are checked together, since either could lag behind when the rows change.
      QCOMPARE(window->chkSelectAll()->isChecked(), all);
      QCOMPARE(window->chkSelectAll()->text(),
               all ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
    };
    window->chkSelectAll()->click();
    QTest::keyClick(window.get(), Qt::Key_F5);
    // The click before F5 had ticked every row, so an unticked row shows that the list was really
    // rebuilt.
    QCOMPARE(window->lstScripts()->item(0)->checkState(), Qt::Unchecked);
    in_step(false);
    window->chkSelectAll()->click();
    window->lstHeaders()->item(0)->setCheckState(Qt::Unchecked);
    in_step(false);
    // The folder holds one script and one header, so this tick completes both lists, and "all"
    // spans the two.
    window->lstHeaders()->item(0)->setCheckState(Qt::Checked);
    in_step(true);
    window->SetFolder(Q(Scripts()));  // what Browse does with a choice
    in_step(false);
    window->chkSelectAll()->click();
    window->close();
    // Opening again reads the folder anew, so the ticks made before closing are gone.
    window->Open();
    in_step(false);

    // Only the standard headers the program folder holds can be included.
    QVERIFY(window->chkInclude(StdHeader::kItems)->isEnabled());
    QVERIFY(!window->chkInclude(StdHeader::kPoke)->isEnabled());
    QVERIFY(!window->chkInclude(StdHeader::kPoke)->isChecked());

    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QListWidget*>(w) ||
          qobject_cast<QLineEdit*>(w)) {
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
      }
    }
    QCOMPARE(window->chkInclude(StdHeader::kAttacks)->accessibleName(),
             QStringLiteral("Include STDAttacks"));
  }

  // The three constants come from three headers: GIFT is 0x42 from the ticked shared.ivh,
  // MSG_NORMAL is 0x6 from std.ivh and ITEM_POTION is 0xD from stditems.ivh. Both scripts use
  // GIFT, so the shared header has to work for the second as well as for the first.
  void scriptsSharingATickedHeaderBothCompile() {
    Write(Scripts() / "shared.ivh", "#define GIFT 0x42\n");
    Write(Scripts() / "first.ivc", "#dynamic 0x10000\n#org @one\n#raw GIFT MSG_NORMAL\n");
    Write(Scripts() / "second.ivc", "#org 0x200\n#raw GIFT ITEM_POTION\n");
    auto window = Ready({"first.ivc", "second.ivc", "shared.ivh"});
    window->chkInclude(StdHeader::kItems)->setChecked(true);
    window->Compile();
    QCOMPARE(window->Compiled(), (QStringList{"first.ivc", "second.ivc"}));
    QVERIFY(window->Failed().isEmpty());

    const auto rom = testing::ReadFileBytes(Rom());
    QCOMPARE(rom.size(), kRomSize);
    // Row 0 is the "[first.ivc]" heading, so row 1 holds the address that was chosen for @one, as
    // hexadecimal text.
    const std::uint32_t one = output_->Model().Offsets().at(1).toUInt(nullptr, 16);
    QCOMPARE(rom[one], 0x42);
    QCOMPARE(rom[one + 1], 0x06);
    QCOMPARE(rom[0x200], 0x42);
    QCOMPARE(rom[0x201], 0x0D);
    // Newest log first; the lists carry the first script's blocks under its name.
    const QString& log = output_->Model().LogText();
    QVERIFY(log.indexOf(QStringLiteral("#org 0x200"), 0, Qt::CaseInsensitive) <
            log.indexOf(QStringLiteral("DYNAMIC_OFFSET 1")));
    // second.ivc has a fixed address and no label, so it adds neither a heading nor a row.
    QCOMPARE(output_->Model().Labels(), (QStringList{"[first.ivc]", "@one"}));
    QVERIFY(output_->isVisible());
    QVERIFY(!no_log_);
  }

  void aFailingScriptLeavesTheOthersCompiledAndOnlyTheirBytes() {
    Write(Scripts() / "a.ivc", "#dynamic 0x10000\n#org @a\n#raw 0x1 0x2\n");
    // The valid #raw line comes before the bogus one, so a compiler that wrote as it went would
    // leave 0x9 at 0x300.
    Write(Scripts() / "b.ivc", "#org 0x300\n#raw 0x9\nbogus\n");
    Write(Scripts() / "c.ivc", "#dynamic 0x10000\n#org @c\n#raw 0x3\n");
    auto window = Ready({"a.ivc", "b.ivc", "c.ivc"});
    DialogDriver driver;
    // The answer has to be queued before Compile, because the message box blocks inside that call
    // until it is closed.
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    window->Compile();
    // Nothing pending means that the error box did appear and used up the click.
    QCOMPARE(driver.Pending(), 0);
    QCOMPARE(driver.Seen().size(), 1);
    QVERIFY2(driver.Seen().front().contains(QStringLiteral("bogus")) &&
                 driver.Seen().front().contains(QStringLiteral("b.ivc")),
             qPrintable(driver.Seen().front()));
    QCOMPARE(window->Compiled(), (QStringList{"a.ivc", "c.ivc"}));
    QCOMPARE(window->Failed(), QStringList{"b.ivc"});

    const QStringList& labels = output_->Model().Labels();
    const QStringList& offsets = output_->Model().Offsets();
    QCOMPARE(labels, (QStringList{"[a.ivc]", "@a", "[c.ivc]", "@c"}));
    // Start from the untouched image and add only the three bytes of a.ivc and c.ivc; comparing
    // the whole file then also proves that nothing of b.ivc got in. Both dynamic scripts search
    // from 0x10000, so their addresses are read from the output lists rather than assumed.
    std::vector<std::uint8_t> expected = original_;
    const std::uint32_t a = offsets[1].toUInt(nullptr, 16);
    const std::uint32_t c = offsets[3].toUInt(nullptr, 16);
    expected[a] = 0x01;
    expected[a + 1] = 0x02;
    expected[c] = 0x03;
    QVERIFY(testing::ReadFileBytes(Rom()) == expected);
  }

  void aMissingRomIsReportedOnceAndEndsTheBatch() {
    for (const char* name : {"a.ivc", "b.ivc", "c.ivc"}) Write(Scripts() / name, "#org 0x100\n");
    auto window = Ready({"a.ivc", "b.ivc", "c.ivc"});
    // Removed only after Ready has chosen it, so the path is still in the box when the batch
    // starts.
    fs::remove(Rom());
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    // One click more than expected: a second message would be answered instead of blocking the
    // test, and would then show up in Seen.
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    window->Compile();
    QCOMPARE(driver.Seen(), QStringList{"The specified ROM doesn't exist."});
    // b.ivc and c.ivc are not listed as failed because the batch ended before it reached them.
    QCOMPARE(window->Failed(), QStringList{"a.ivc"});
    QVERIFY(!fs::exists(Rom()));
  }

  void cancelStopsBetweenScripts() {
    for (const char* name : {"a.ivc", "b.ivc", "c.ivc"}) Write(Scripts() / name, "#org 0x100\n");
    // Gives c.ivc a byte that can be looked for; the other two scripts only set an address and
    // write nothing.
    Write(Scripts() / "c.ivc", "#org 0x400\n#raw 0x7\n");
    auto window = Ready({"a.ivc", "b.ivc", "c.ivc"});
    bool cancel_shown = false;
    // The signal arrives while Compile is still running, which is how the test gets to press a
    // button in the middle of a batch.
    connect(window.get(), &FrmBatchCompiler::StatusMessage, this, [&] {
      // Overwritten at each message, so the final check speaks for the last one. The maximum of 3
      // is the number of ticked scripts.
      cancel_shown = window->cmdCancel()->isVisible() && window->prgBatch()->maximum() == 3;
      if (window->Compiled().size() == 1) window->cmdCancel()->click();
    });
    window->Compile();
    QVERIFY(cancel_shown);
    QCOMPARE(window->Compiled(), QStringList{"a.ivc"});
    QVERIFY(!window->Running());
    QVERIFY(!window->cmdCancel()->isVisible());
    // Still the 0xFF filler, so c.ivc's 0x7 was never written.
    QCOMPARE(testing::ReadFileBytes(Rom())[0x400], 0xFF);

    // Escape during a batch stops it too, and the window goes when it has stopped.
    disconnect(window.get(), &FrmBatchCompiler::StatusMessage, this, nullptr);
    connect(window.get(), &FrmBatchCompiler::StatusMessage, this,
            [&] { QTest::keyClick(window.get(), Qt::Key_Escape); });
    window->Compile();
    // The script under way is finished before the batch stops. The list holds one name and not
    // two, so each run starts it afresh.
    QCOMPARE(window->Compiled(), QStringList{"a.ivc"});
    QVERIFY(!window->isVisible());
  }

  void includeStdUntickedKeepsStdOut() {
    Write(Scripts() / "a.ivc", "#org 0x100\n#raw MSG_NORMAL\n");
    auto window = Ready({"a.ivc"});
    window->chkInclude(StdHeader::kStd)->setChecked(false);
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    window->Compile();
    // MSG_NORMAL is defined only in std.ivh, so the script cannot compile without it. The second
    // run changes nothing but the check box.
    QCOMPARE(window->Failed(), QStringList{"a.ivc"});
    window->chkInclude(StdHeader::kStd)->setChecked(true);
    window->Compile();
    QCOMPARE(window->Compiled(), QStringList{"a.ivc"});
    QCOMPARE(testing::ReadFileBytes(Rom())[0x100], 0x06);
  }

  void nothingTickedWarnsAndHeadersAloneCompileNothing() {
    Write(Scripts() / "a.ivc", "#org 0x100\n#raw 0x1\n");
    Write(Scripts() / "h.ivh", "");
    auto window = Ready({});
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    window->Compile();
    QCOMPARE(driver.Seen(), QStringList{"No script files selected."});

    window->lstHeaders()->item(0)->setCheckState(Qt::Checked);
    window->Compile();
    // Still one message after the second Compile: a ticked header is enough to avoid the warning,
    // though there is nothing to compile.
    QCOMPARE(driver.Seen().size(), 1);
    QVERIFY(window->Compiled().isEmpty());
    QVERIFY(testing::ReadFileBytes(Rom()) == original_);
  }

  void showLogOffShowsNoOutputAndLeavesNoLogSet() {
    Write(Scripts() / "a.ivc", "#org 0x100\n#raw 0x1\n");
    auto window = Ready({"a.ivc"});
    // The log starts out shown, so one click turns it off and reaches no_log_ through the host
    // callback.
    window->chkShowLog()->click();
    QVERIFY(no_log_);
    window->Compile();
    QCOMPARE(window->Compiled(), QStringList{"a.ivc"});
    QVERIFY(!output_->isVisible());
    // Compiling must not switch the user's choice back.
    QVERIFY(no_log_);
  }

  void settingsSurviveClosingAndReopening() {
    auto window = Window();
    // First opening: the defaults.
    QCOMPARE(window->Folder(), Q(Data()));
    QVERIFY(window->chkInclude(StdHeader::kStd)->isChecked());
    QVERIFY(!window->chkInclude(StdHeader::kItems)->isChecked());

    window->SetRomPath(Q(Rom()));
    window->SetFolder(Q(Scripts()));
    window->chkInclude(StdHeader::kStd)->setChecked(false);
    window->chkInclude(StdHeader::kItems)->setChecked(true);
    // With no batch running, Escape closes the window, and closing writes the settings.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());

    // This one object is read again after later windows have changed the file and returns the new
    // values, so each Read reflects the file at that moment.
    const IniFile ini(Q(*dir_ / "Settings.ini"));
    QCOMPARE(ini.Read("Batch", "STD", ""), QStringLiteral("0"));
    QCOMPARE(ini.Read("Batch", "STDItems", ""), QStringLiteral("1"));
    QCOMPARE(ini.Read("Batch", "LastFile", ""), Q(Rom()));

    auto again = Window();
    QCOMPARE(again->txtRom()->text(), Q(Rom()));
    QCOMPARE(again->Folder(), Q(Scripts()));
    QVERIFY(!again->chkInclude(StdHeader::kStd)->isChecked());
    QVERIFY(again->chkInclude(StdHeader::kItems)->isChecked());

    // A window still open when the program ends keeps its settings as well.
    again->chkInclude(StdHeader::kStd)->setChecked(true);
    // Destroyed without close, so it is the destruction that has to store the changed box.
    again.reset();
    QCOMPARE(ini.Read("Batch", "STD", ""), QStringLiteral("1"));
    again = Window();

    // A folder that has gone lists nothing and is still remembered.
    again->close();
    Write(Scripts() / "a.ivc", "");
    auto listing = Window();
    QCOMPARE(listing->lstScripts()->count(), 1);
    listing->close();
    fs::remove_all(Scripts());
    auto gone = Window();
    QCOMPARE(gone->lstScripts()->count(), 0);
    // The ROM path is still set; it is the empty script list that keeps Compile disabled.
    QVERIFY(!gone->cmdCompile()->isEnabled());
    gone->close();
    // Closing writes the settings again, and the vanished folder must not be replaced by the
    // default one.
    QCOMPARE(ini.Read("Batch", "FilePath", ""), Q(Scripts()));
  }
};

KORVEX_TOOLS_TEST(BatchCompilerTest, "batch_compiler")

}  // namespace
}  // namespace korvex

#include "batch_compiler_test.moc"
