/*
 * Drives the ROM resizer window against a real file on disk and checks the message boxes, the
 * file's bytes and the window's state after each action. Before each test, init() writes a new
 * image, and Resizer() then opens a window that asks a callback for the path. Answers to message
 * boxes are queued on a DialogDriver before the call that raises them, in the order the boxes
 * appear. Seen() then gives the texts that came up.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "support/dialog_driver.h"
#include "support/rom_builder.h"
#include "test_registry.h"
#include "tools/rom_resizer/frm_rom_resizer.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;

class RomResizerTest : public QObject {
  Q_OBJECT

 private:
  // Shared by the tests of this object, so their independence rests on init() rewriting rom.gba
  // each time.
  testing::TempDir dir_;
  QString rom_path_;
  fs::path Rom() const { return fs::path(rom_path_.toStdString()); }

  // The window has no parent, so the returned pointer is its sole owner. The callback captures
  // this and reads rom_path_ when called, so the window must not outlive the test object.
  std::unique_ptr<FrmRomResizer> Resizer() {
    auto resizer = std::make_unique<FrmRomResizer>([this] { return rom_path_; }, nullptr);
    resizer->Open();
    return resizer;
  }

 private slots:
  // The image is 8 MB (0x800000 bytes) of zeros behind a cartridge header. The expand and shrink
  // tests count on both the size and the zero fill.
  void init() {
    rom_path_ = QString::fromStdString(
        testing::RomBuilder(0x800000, 0x00).CartridgeHeader().WriteTo(dir_ / "rom.gba").string());
  }

  void opensWithFfAndSixteenMbAndNamedControls() {
    auto resizer = Resizer();
    QCOMPARE(resizer->windowTitle(), QStringLiteral("ROM Resizer"));
    QCOMPARE(resizer->cboFillByte()->currentText(), QStringLiteral("FF"));
    QCOMPARE(resizer->cboFillByte()->count(), 2);
    QVERIFY(resizer->optSixteen()->isChecked());
    // Walks the whole widget tree, so a button, combo box or group box added later without an
    // accessible name fails here, with its object name in the message.
    for (QWidget* w : resizer->findChildren<QWidget*>()) {
      if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
          qobject_cast<QGroupBox*>(w)) {
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
      }
    }
    QCOMPARE(resizer->cboFillByte()->accessibleName(), QStringLiteral("Fill Byte"));
  }

  void expandGrowsTheRomAndCloses() {
    auto resizer = Resizer();
    // The spy has to exist before the click, as it records only signals sent after it is
    // connected.
    QSignalSpy resized(resizer.get(), &FrmRomResizer::Resized);
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    resizer->cmdExpand()->click();
    QCOMPARE(driver.Seen(), QStringList{QStringLiteral("ROM expanded successfully (32 MB).")});
    QCOMPARE(fs::file_size(Rom()), 0x2000000u);
    const auto bytes = testing::ReadFileBytes(Rom());
    // These two offsets sit on either side of the old end: 0x7FFFFF is the last original byte and
    // stays 00, while 0x800000 is the first added one and takes the fill byte FF.
    QCOMPARE(int(bytes[0x7FFFFF]), 0x00);
    QCOMPARE(int(bytes[0x800000]), 0xFF);
    QCOMPARE(resized.count(), 1);
    QVERIFY(!resizer->isVisible());

    // Again: already, and the window stays.
    resizer->Open();
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    resizer->Expand();
    QCOMPARE(driver.Seen().back(), QStringLiteral("ROM is expanded already."));
    QVERIFY(resizer->isVisible());
  }

  void shrinkAsksFirstAndNoKeepsTheRom() {
    // Grown to 32 MB first, so that shrinking to 8 MB has something to cut off.
    fs::resize_file(Rom(), 0x2000000);
    auto resizer = Resizer();
    resizer->optEight()->setChecked(true);
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::No));
    resizer->Shrink();
    QVERIFY(driver.Seen().at(0).contains(QStringLiteral("cannot be undone")));
    QCOMPARE(fs::file_size(Rom()), 0x2000000u);
    QVERIFY(resizer->isVisible());

    // Two boxes come up this time, the question and then the success message, so two answers are
    // queued in that order.
    driver.Then(DialogDriver::Click(QMessageBox::Yes));
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    resizer->Shrink();
    QCOMPARE(driver.Seen().back(), QStringLiteral("ROM shrunk successfully (8 MB)."));
    QCOMPARE(fs::file_size(Rom()), 0x800000u);
    QVERIFY(!resizer->isVisible());

    resizer->Open();
    // Reopening has dropped the earlier 8 MB choice. The file is 8 MB by now, below the 16 MB
    // target, so the next Shrink() has nothing to cut and brings up the "already" message.
    QVERIFY(resizer->optSixteen()->isChecked());
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    resizer->Shrink();
    QCOMPARE(driver.Seen().back(), QStringLiteral("ROM is shrunk already."));
  }

  void aVanishedRomIsToldAndNothingIsCreated() {
    auto resizer = Resizer();
    // Removed only after the window is open, so the failure arises in Expand() itself.
    fs::remove(Rom());
    DialogDriver driver;
    driver.Then(DialogDriver::Click(QMessageBox::Ok));
    resizer->Expand();
    QVERIFY(driver.Seen().at(0).startsWith(QStringLiteral("Error 53: File not found")));
    QVERIFY(!fs::exists(Rom()));
    QVERIFY(!resizer->isVisible());
  }

  void aFileThatIsNoGbaRomIsAskedAboutFirst() {
    // Random bytes named .gba, and a ROM whose header check value is off.
    std::mt19937 random(7);
    // The generator has a fixed seed, so the noise is the same on every run.
    std::vector<std::uint8_t> noise(1000);
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
    const auto bad_check = testing::RomBuilder(0x1000, 0x00).CartridgeHeader().Bytes(0xBD, {0});
    for (const auto& image : {noise, bad_check.Build()}) {
      // The stream is a temporary that closes at the end of this statement, so the bytes are on
      // disk before the window opens. Truncation matters too: the file still holds the 8 MB from
      // init() or the 32 MB from the previous round.
      std::ofstream(Rom(), std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(image.data()),
                 static_cast<std::streamsize>(image.size()));
      auto resizer = Resizer();
      // A new driver for each image keeps Seen() down to this round's single question, which the
      // exact list comparison below needs.
      DialogDriver driver;
      driver.Then(DialogDriver::Click(QMessageBox::No));
      resizer->Expand();
      QCOMPARE(driver.Seen(),
               QStringList{QStringLiteral("This file is not a GameBoy Advance ROM: its header is "
                                          "missing.\nExpand it to 32 MB anyway?")});
      QVERIFY(testing::ReadFileBytes(Rom()) == image);
      QVERIFY(resizer->isVisible());

      driver.Then(DialogDriver::Click(QMessageBox::Yes));
      driver.Then(DialogDriver::Click(QMessageBox::Ok));
      resizer->Expand();
      QCOMPARE(driver.Seen().back(), QStringLiteral("ROM expanded successfully (32 MB)."));
      QCOMPARE(fs::file_size(Rom()), 0x2000000u);
    }
  }

  void aScriptDocumentDisablesEverything() {
    auto resizer = Resizer();
    // The three calls cover a script, a ROM and no document. The upper-case .GBA shows that the
    // extension is matched without regard to case, and the empty path disables the controls just
    // as a script does.
    resizer->DocumentActivated(QStringLiteral("/x/a.ivc"));
    QVERIFY(!resizer->cmdExpand()->isEnabled());
    QVERIFY(!resizer->cmdShrink()->isEnabled());
    QVERIFY(!resizer->cboFillByte()->isEnabled());
    resizer->DocumentActivated(QStringLiteral("/x/A.GBA"));
    QVERIFY(resizer->cmdExpand()->isEnabled());
    QVERIFY(resizer->optEight()->isEnabled());
    resizer->DocumentActivated(QString());
    QVERIFY(!resizer->cmdShrink()->isEnabled());
  }
};

KORVEX_TOOLS_TEST(RomResizerTest, "rom_resizer")

}  // namespace
}  // namespace korvex

#include "rom_resizer_test.moc"
