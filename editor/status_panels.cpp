#include "editor/status_panels.h"

#include <pwd.h>
#include <unistd.h>

#include <QEvent>
#include <QLabel>
#include <QTimer>

#include "editor/lock_keys.h"
#include "editor/string_table.h"
#include "editor/ui_texts.h"

namespace korvex {

namespace {
constexpr int kFixedWidths[7] = {0, 0, 176, 18, 37, 35, 37};
}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("sbrMain"));
  setSizeGripEnabled(true);
  for (int i = 0; i < 7; ++i) {
    auto* panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("pnlStatus%1").arg(i + 1));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    if (kFixedWidths[i] > 0) {
      panel->setFixedWidth(kFixedWidths[i]);
      panel->setAlignment(Qt::AlignCenter);
    }
    panels_[i] = panel;
    addWidget(panel, i < 2 ? 1 : 0);
  }
  // The message and caret panels take the widths the bar gives them, never
  // the width of their text, so a long message cannot push the others away.
  for (int i = 0; i < 2; ++i) {
    panels_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panels_[i]->setMinimumWidth(0);
  }
  panels_[1]->setMaximumWidth(150);
  panels_[3]->setText(QStringLiteral("*"));
  panels_[3]->setEnabled(false);
  panels_[4]->setText(QStringLiteral("CAPS"));
  panels_[5]->setText(QStringLiteral("NUM"));
  panels_[6]->setText(QStringLiteral("SCRL"));
  panels_[2]->setEnabled(false);  // the legal line is shown greyed
  for (int i = 4; i < 7; ++i) panels_[i]->installEventFilter(this);
  // The bar takes the tab strip's background colour.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);

  tmr_message_ = new QTimer(this);
  tmr_message_->setObjectName(QStringLiteral("tmrStatus"));
  tmr_message_->setSingleShot(true);
  tmr_message_->setInterval(kMessageResetMs);
  connect(tmr_message_, &QTimer::timeout, this, &StatusPanels::ShowWelcome);

  const QString name = UserName();
  welcome_ = WelcomeText(name);
  ShowWelcome();
  RefreshLockKeys();
}

QString StatusPanels::UserName() {
  const struct passwd* pw = getpwuid(getuid());
  if (!pw) return qEnvironmentVariable("USER");
  // The full name is the first comma-separated field of the account's comment.
  const QString full =
      QString::fromLocal8Bit(pw->pw_gecos ? pw->pw_gecos : "").section(u',', 0, 0).trimmed();
  if (!full.isEmpty()) return full;
  return QString::fromLocal8Bit(pw->pw_name ? pw->pw_name : "");
}

QString StatusPanels::WelcomeText(const QString& user_name) {
  QString text = Txt(txt::kHello, QStringLiteral("Hello"));
  if (!user_name.isEmpty()) text += u' ' + user_name;
  return text + QStringLiteral("! ") +
         Txt(txt::kPressF1, QStringLiteral("Press F1 for Command Help."));
}

void StatusPanels::ShowWelcome() {
  tmr_message_->stop();
  panels_[0]->setText(welcome_);
}

void StatusPanels::ShowMessage(const QString& text) {
  panels_[0]->setText(text);
  tmr_message_->start();
}

void StatusPanels::SetCaretStatus(const QString& text) {
  panels_[1]->setText(text);
}

void StatusPanels::SetDirty(bool dirty) {
  panels_[3]->setEnabled(dirty);
}

void StatusPanels::SetLegalLine(const QString& text) {
  QLabel* panel = panels_[2];
  const int room = panel->width() - 2 * panel->frameWidth() - 4;
  panel->setText(panel->fontMetrics().elidedText(text, Qt::ElideRight, room));
  panel->setToolTip(text);
}

void StatusPanels::RefreshLockKeys() {
  const std::optional<LockStates> states = LockKeys::Read();
  panels_[4]->setEnabled(states && states->caps);
  panels_[5]->setEnabled(states && states->num);
  panels_[6]->setEnabled(states && states->scroll);
}

int StatusPanels::MessageWidth(int bar_width) {
  return std::max(0, bar_width / 2 - 113);
}

int StatusPanels::CaretWidth(int message_width, int current) {
  if (current >= QWIDGETSIZE_MAX) current = 150;
  return message_width > 121 ? message_width - 120 : current;
}

void StatusPanels::showEvent(QShowEvent* event) {
  QStatusBar::showEvent(event);
  ApplyWidths();
}

void StatusPanels::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  ApplyWidths();
}

void StatusPanels::ApplyWidths() {
  // Upper bounds only: a fixed width would feed the bar's own minimum width
  // and make it grow with every resize.
  const int message = MessageWidth(width());
  panels_[0]->setMaximumWidth(message);
  panels_[1]->setMaximumWidth(CaretWidth(message, panels_[1]->maximumWidth()));
}

bool StatusPanels::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    const LockKey key = watched == panels_[4]   ? LockKey::kCaps
                        : watched == panels_[5] ? LockKey::kNum
                                                : LockKey::kScroll;
    if (LockKeys::Toggle(key)) QTimer::singleShot(50, this, &StatusPanels::RefreshLockKeys);
    return true;
  }
  return QStatusBar::eventFilter(watched, event);
}

}  // namespace korvex
