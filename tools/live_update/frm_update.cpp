/*
 * Builds the three-step update dialog and keeps it in line with an UpdateWizard, which holds the
 * state. Button clicks go straight to the wizard; its signals come back here to repaint the labels
 * and buttons, move the focus, show an error or ask for closing. Closing is where the two meet: a
 * close request that names a download first installs it and starts the replacement, while Esc and
 * the window's close button are turned away as long as an update is ready. The window keeps no
 * copy of the step or the texts, so each repaint reads them anew from the wizard.
 */
#include "tools/live_update/frm_update.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

// The object name is taken as Latin-1, so it has to stay plain ASCII or Latin-1 text. The parent
// owns the label. Bold is set on a copy of the font that is handed back, because QWidget::font()
// returns a const reference.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

// A step's frame: its caption in bold above its lines.
QWidget* MakeFrame(QWidget* parent, int caption, std::initializer_list<QWidget*> lines) {
  // The lines arrive as children of the dialog and move to the frame here, so the caller's
  // pointers stay valid while the frame takes over ownership. All the captions share one object
  // name; a search by that name has to start from the wanted frame.
  auto* frame = new QWidget(parent);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(16, 12, 16, 4);
  layout->addWidget(MakeLabel(frame, "lblStep", Txt(caption), true));
  layout->addSpacing(6);
  for (QWidget* line : lines) {
    line->setParent(frame);
    layout->addWidget(line);
  }
  layout->addStretch(1);
  return frame;
}

// The picture header: the program's icon and the window's name on white.
QWidget* MakeHeader(QWidget* parent, const QString& title) {
  auto* header = new QFrame(parent);
  header->setObjectName(QStringLiteral("picHeader"));
  // Without the fill a child widget leaves its background to its parent, and the white set in the
  // palette would not show. The text is set to black along with it, so that the title stays
  // readable when a dark theme supplies light text.
  header->setAutoFillBackground(true);
  QPalette colours = header->palette();
  colours.setColor(QPalette::Window, Qt::white);
  colours.setColor(QPalette::WindowText, Qt::black);
  header->setPalette(colours);
  header->setFrameShape(QFrame::StyledPanel);
  auto* icon = new QLabel(header);
  icon->setPixmap(QIcon(QStringLiteral(":/icons/korvex.svg")).pixmap(48, 48));
  auto* name = MakeLabel(header, "lblHeader", title, true);
  QFont font = name->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  name->setFont(font);
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->addWidget(icon);
  layout->addSpacing(8);
  layout->addWidget(name, 1);
  header->setAccessibleName(title);
  return header;
}

}  // namespace

// The wizard is made in the initializer list with the dialog as its parent, so Qt deletes it with
// the window. The order of the body matters: the labels and buttons must exist before ShowWizard()
// runs, since it writes to them without testing for null.
FrmUpdate::FrmUpdate(UpdateTarget target, QWidget* owner)
    : QDialog(owner), wizard_(new UpdateWizard(std::move(target), this)) {
  setObjectName(QStringLiteral("frmUpdate"));
  const QString title = Txt(txt::kLiveUpdate);
  setWindowTitle(title);
  setModal(false);

  auto* welcome = MakeLabel(this, "lblWelcome", Txt(txt::kUpdateWelcome));
  auto* connecting = MakeLabel(this, "lblConnecting", Txt(txt::kUpdateConnecting));
  lbl_check_progress_ = MakeLabel(this, "lblCheckProgress", {});
  lbl_version_ = MakeLabel(this, "lblVersion", {}, true);
  lbl_availability_ = MakeLabel(this, "lblAvailability", {});
  lbl_downloading_ = MakeLabel(this, "lblDownloading", {});
  auto* destination = MakeLabel(this, "lblDestinationCaption", Txt(txt::kDestination));
  lbl_destination_ = MakeLabel(this, "lblDestination", {});
  lbl_destination_->setWordWrap(false);
  lbl_download_progress_ = MakeLabel(this, "lblDownloadProgress", {});
  lbl_destination_->setAccessibleName(destination->text());

  // The order of these three calls is the step number: ShowWizard() passes Step() as the index, so
  // 0 is the welcome, 1 the check and 2 the download. A frame put in between would shift the ones
  // after it.
  frames_ = new QStackedWidget(this);
  frames_->addWidget(MakeFrame(frames_, txt::kStep1, {welcome}));
  frames_->addWidget(MakeFrame(frames_, txt::kStep2,
                               {connecting, lbl_check_progress_, lbl_version_, lbl_availability_}));
  frames_->addWidget(
      MakeFrame(frames_, txt::kStep3,
                {lbl_downloading_, destination, lbl_destination_, lbl_download_progress_}));

  cmd_cancel_ = new QPushButton(this);
  cmd_cancel_->setObjectName(QStringLiteral("cmdCancel"));
  cmd_next_ = new QPushButton(Txt(txt::kNextStep), this);
  cmd_next_->setObjectName(QStringLiteral("cmdNext"));
  cmd_next_->setDefault(true);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmd_cancel_);
  buttons->addWidget(cmd_next_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 10);
  layout->addWidget(MakeHeader(this, title));
  layout->addWidget(frames_, 1);
  layout->addWidget(rule);
  auto* button_row = new QWidget(this);
  button_row->setLayout(buttons);
  buttons->setContentsMargins(12, 4, 12, 0);
  layout->addWidget(button_row);
  // Each side is the larger of the two sizes: a hint of 540 by 300 gives 540 by 330. The size is
  // fixed once, so texts that the wizard sets later have to fit or wrap inside it.
  setFixedSize(QSize(500, 330).expandedTo(sizeHint()));

  connect(cmd_next_, &QPushButton::clicked, wizard_, &UpdateWizard::NextStep);
  connect(cmd_cancel_, &QPushButton::clicked, wizard_, &UpdateWizard::Cancel);
  connect(wizard_, &UpdateWizard::Changed, this, &FrmUpdate::ShowWizard);
  connect(wizard_, &UpdateWizard::FocusWanted, this, [this](UpdateWizard::Focus focus) {
    if (focus == UpdateWizard::Focus::kNext) cmd_next_->setFocus();
    if (focus == UpdateWizard::Focus::kCancel) cmd_cancel_->setFocus();
  });
  connect(wizard_, &UpdateWizard::Failed, this,
          [this](const QString& message) { ShowMessage(this, message, MsgIcon::kError); });
  connect(wizard_, &UpdateWizard::CloseRequest, this, &FrmUpdate::OnCloseRequest);
  // Fills the first view by hand, as the wizard was constructed before Changed was connected. It
  // also gives the Cancel button its caption, which was left blank above.
  ShowWizard();
  // Enter at the welcome goes on, not out.
  cmd_next_->setFocus();
}

void FrmUpdate::ShowWizard() {
  frames_->setCurrentIndex(wizard_->Step());
  // One progress text serves two steps. In step 2 it belongs to the download label and the check's
  // label is blanked; in the other steps the download label is left as it was, which goes unseen
  // because its frame is hidden.
  lbl_check_progress_->setText(wizard_->Step() == 2 ? QString() : wizard_->ProgressText());
  lbl_version_->setText(wizard_->VersionText());
  lbl_availability_->setText(wizard_->AvailabilityText());
  lbl_downloading_->setText(wizard_->DownloadText());
  lbl_destination_->setText(wizard_->DestinationText());
  if (wizard_->Step() == 2) lbl_download_progress_->setText(wizard_->ProgressText());
  const QString cancel = wizard_->CancelIsFinish() ? Txt(txt::kFinish) : Txt(txt::kUpdateCancel);
  cmd_cancel_->setText(cancel);
  cmd_cancel_->setEnabled(wizard_->CancelEnabled());
  cmd_next_->setEnabled(wizard_->NextEnabled());
}

// An empty name means a plain close. Otherwise Install() has to succeed before its script is
// started, and InstallStarted goes out only once StartReplacement() reports success. After either
// failure the user sees a message, and the close is asked for all the same.
void FrmUpdate::OnCloseRequest(const QString& downloaded) {
  if (!downloaded.isEmpty()) {
    const UpdateWizard::InstallResult installed = wizard_->Install();
    if (!installed.ok) {
      ShowMessage(this, installed.message, MsgIcon::kError);
    } else if (wizard_->StartReplacement(installed.script)) {
      emit InstallStarted();
    } else {
      ShowMessage(this, Txt(txt::kUpdateNotStarted), MsgIcon::kError);
    }
  }
  // This goes through closeEvent(), which can still refuse while the wizard reports an update as
  // ready.
  close();
}

void FrmUpdate::reject() {
  // Esc: the same as Cancel; a downloaded update leaves only through Finish.
  if (wizard_->IsUpdateReady()) return;
  // A CloseRequest raised during this call may already have closed the window; the visibility test
  // then avoids a second close. If it is still open, close() leads to closeEvent(), which calls
  // Cancel() again, so Cancel() has to bear being called twice in a row.
  wizard_->Cancel();
  if (isVisible()) close();
}

void FrmUpdate::closeEvent(QCloseEvent* event) {
  if (wizard_->IsUpdateReady()) {
    event->ignore();
    return;
  }
  // Not QDialog's own, which would come back through reject().
  wizard_->Cancel();
  event->accept();
}

}  // namespace korvex
