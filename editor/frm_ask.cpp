/*
 * Builds a modal question with a warning icon and a row of five buttons, and turns the button
 * pressed into a number. Each button stores its own answer and accepts the dialog; Ask clears the
 * stored answer first, so one dialog object can be asked again.
 */
#include "editor/frm_ask.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "ui_common/message_box.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

FrmAsk::FrmAsk(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAsk"));
  setWindowTitle(QString::fromLatin1(kProgramTitle));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* icon = new QLabel(this);
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(
      style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* text = new QLabel(Txt(txt::kSaveChanges), this);
  text->setObjectName(QStringLiteral("lblQuestion"));
  text->setWordWrap(true);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(8);
  top->addWidget(text, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const struct {
    const char* name;
    int number;
    int answer;
  } kButtons[] = {{"cmdYes", txt::kAskYes, kYes},
                  {"cmdYesToAll", txt::kAskYesToAll, kYesToAll},
                  {"cmdNo", txt::kAskNo, kNo},
                  {"cmdNoToAll", txt::kAskNoToAll, kNoToAll},
                  {"cmdCancel", txt::kCancel, kCancel}};
  for (const auto& b : kButtons) {
    auto* button = new QPushButton(Txt(b.number), this);
    button->setObjectName(QString::fromLatin1(b.name));
    // With auto-default off, focus on another button doesn't make it the default, so Enter keeps
    // meaning Yes.
    button->setAutoDefault(false);
    // The lambda runs after kButtons is gone, so it captures a copy of the number and not the
    // reference b.
    const int answer = b.answer;
    connect(button, &QPushButton::clicked, this, [this, answer] {
      answer_ = answer;
      accept();
    });
    buttons->addWidget(button);
    if (answer == kYes) button->setDefault(true);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  setModal(true);
}

void FrmAsk::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QApplication::beep();
  // Subtracting the dialog's own centre gives its top-left corner: 400 by 200 on a 1920 by 1040
  // area lands at 760, 420.
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

int FrmAsk::Ask() {
  answer_ = kUnanswered;
  exec();
  // Only the returned value is mapped: after Escape answer_ stays -1, so Answer() still tells a
  // closed dialog from a pressed Cancel.
  return answer_ == kUnanswered ? kCancel : answer_;
}

}  // namespace korvex
