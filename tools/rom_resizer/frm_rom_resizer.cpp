#include "tools/rom_resizer/frm_rom_resizer.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/rom_resize.h"
#include "ui_common/file_kind.h"
#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// The busy pointer for as long as the file work runs, restored on every path.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

QString FailureMessage(const rom_resize::Result& result) {
  return QString::fromStdString(rom_resize::FailureText(result, Txt(txt::kError).toStdString()));
}

}  // namespace

FrmRomResizer::FrmRomResizer(std::function<QString()> rom_path, QWidget* owner)
    : QDialog(owner, Qt::Tool), rom_path_(std::move(rom_path)) {
  setObjectName(QStringLiteral("frmExpander"));
  setWindowTitle(Txt(txt::kRomResizer));
  setModal(false);

  const auto named = [](QWidget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
  };
  fra_expand_ = new QGroupBox(Txt(txt::kExpandTo), this);
  named(fra_expand_, "fraExpand");
  fra_expand_->setAccessibleName(fra_expand_->title());
  lbl_fill_byte_ = new QLabel(Txt(txt::kFillByte), fra_expand_);
  named(lbl_fill_byte_, "lblFillByte");
  cbo_fill_byte_ = new QComboBox(fra_expand_);
  named(cbo_fill_byte_, "cboFillByte");
  cbo_fill_byte_->addItems({QStringLiteral("00"), QStringLiteral("FF")});
  cbo_fill_byte_->setAccessibleName(lbl_fill_byte_->text());
  lbl_fill_byte_->setBuddy(cbo_fill_byte_);
  cmd_expand_ = new QPushButton(Txt(txt::kExpand), fra_expand_);
  named(cmd_expand_, "cmdExpand");
  cmd_expand_->setAccessibleName(cmd_expand_->text());
  cmd_expand_->setAutoDefault(false);

  fra_shrink_ = new QGroupBox(Txt(txt::kShrinkTo), this);
  named(fra_shrink_, "fraShrink");
  fra_shrink_->setAccessibleName(fra_shrink_->title());
  opt_eight_ = new QRadioButton(Txt(txt::kEightMb), fra_shrink_);
  named(opt_eight_, "optEight");
  opt_eight_->setAccessibleName(opt_eight_->text());
  opt_sixteen_ = new QRadioButton(Txt(txt::kSixteenMb), fra_shrink_);
  named(opt_sixteen_, "optSixteen");
  opt_sixteen_->setAccessibleName(opt_sixteen_->text());
  cmd_shrink_ = new QPushButton(Txt(txt::kShrink), fra_shrink_);
  named(cmd_shrink_, "cmdShrink");
  cmd_shrink_->setAccessibleName(cmd_shrink_->text());
  cmd_shrink_->setAutoDefault(false);

  auto* expand = new QGridLayout(fra_expand_);
  expand->addWidget(lbl_fill_byte_, 0, 0);
  expand->addWidget(cbo_fill_byte_, 0, 1);
  expand->addWidget(cmd_expand_, 1, 0, 1, 2);
  auto* shrink = new QGridLayout(fra_shrink_);
  shrink->addWidget(opt_eight_, 0, 0);
  shrink->addWidget(opt_sixteen_, 0, 1);
  shrink->addWidget(cmd_shrink_, 1, 0, 1, 2);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(fra_expand_);
  layout->addWidget(fra_shrink_);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmd_expand_, &QPushButton::clicked, this, &FrmRomResizer::Expand);
  connect(cmd_shrink_, &QPushButton::clicked, this, &FrmRomResizer::Shrink);
}

QString FrmRomResizer::RomPath() const {
  return rom_path_ ? rom_path_() : QString();
}

void FrmRomResizer::Open() {
  if (!isVisible()) {
    cbo_fill_byte_->setCurrentIndex(1);
    opt_sixteen_->setChecked(true);
  }
  DocumentActivated(RomPath());
  show();
  raise();
  activateWindow();
}

void FrmRomResizer::DocumentActivated(const QString& loaded_file) {
  const bool rom = IsRomPath(loaded_file);
  for (QWidget* w :
       std::initializer_list<QWidget*>{fra_expand_, fra_shrink_, lbl_fill_byte_, cbo_fill_byte_,
                                       cmd_expand_, opt_eight_, opt_sixteen_, cmd_shrink_}) {
    w->setEnabled(rom);
  }
}

void FrmRomResizer::Expand() {
  const QString path = RomPath();
  if (!IsRomPath(path)) return;
  if (cbo_fill_byte_->currentIndex() < 0) cbo_fill_byte_->setCurrentIndex(1);
  const std::uint8_t fill = cbo_fill_byte_->currentText() == QStringLiteral("00") ? 0x00 : 0xFF;
  // Any file may be named .gba; 32 MB of padding is asked for, never assumed.
  if (rom_resize::LacksGbaHeader(LocalPath(path)) &&
      ShowMessage(this, Txt(txt::kNotGbaRomQuestion), MsgIcon::kWarning, MsgButtons::kYesNo) !=
          MsgAnswer::kYes)
    return;
  rom_resize::Result result;
  {
    const BusyCursor busy;
    result = rom_resize::Expand(LocalPath(path), fill);
  }
  Report(result, path, Txt(txt::kExpandedAlready),
         Txt(txt::kExpandedSuccessfully) + Txt(txt::kExpandedSize));
}

void FrmRomResizer::Shrink() {
  const QString path = RomPath();
  if (!IsRomPath(path)) return;
  const std::uint64_t target =
      opt_eight_->isChecked() ? rom_resize::kEightMb : rom_resize::kSixteenMb;
  const std::string local = LocalPath(path);
  rom_resize::Result result = rom_resize::CheckShrink(local, target);
  ShowRecoveryNotice(result);
  if (result.outcome == rom_resize::Outcome::kReady) {
    const MsgAnswer answer =
        ShowMessage(this, Txt(txt::kShrinkWarning), MsgIcon::kWarning, MsgButtons::kYesNo);
    if (answer != MsgAnswer::kYes) return;
    const BusyCursor busy;
    result = rom_resize::Shrink(local, target);
  }
  Report(result, path, Txt(txt::kShrunkAlready),
         Txt(txt::kShrunkSuccessfully) + QStringLiteral(" (") +
             QString::number(rom_resize::Megabytes(target)) + Txt(txt::kMbEnd));
}

// Told once, before what the resize did.
void FrmRomResizer::ShowRecoveryNotice(rom_resize::Result& result) {
  if (result.recovery_notice.empty()) return;
  ShowMessage(this, QString::fromStdString(result.recovery_notice), MsgIcon::kInformation);
  result.recovery_notice.clear();
}

void FrmRomResizer::Report(rom_resize::Result result, const QString& path,
                           const QString& already, const QString& done) {
  ShowRecoveryNotice(result);
  switch (result.outcome) {
    case rom_resize::Outcome::kAlready:
      ShowMessage(this, already, MsgIcon::kWarning);
      return;  // the window stays open
    case rom_resize::Outcome::kDone:
      emit Resized(path);
      ShowMessage(this, done, MsgIcon::kInformation);
      break;
    default:
      ShowMessage(this, FailureMessage(result), MsgIcon::kWarning);
      break;
  }
  close();
}

}  // namespace korvex
