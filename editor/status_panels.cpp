#include "editor/status_panels.h"

#include <pwd.h>
#include <unistd.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "editor/lock_keys.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {
// The least widths of panels 3 to 7; each grows to its text in larger fonts.
constexpr int kLeastWidths[7] = {0, 0, 176, 18, 37, 35, 37};
constexpr int kPanelSpacing = 3;
// The caret panel is as wide as this status at least, so it does not jump
// with every caret move in an ordinary script.
const QString kCaretSample = QStringLiteral("Ln 0000/0000  Col 00  Sel 0");

// A panel that shows as much of its text as fits, ended by an ellipsis, and
// the whole text as its tooltip when it is shortened.
class ElidingLabel : public QLabel {
 public:
  // `wants_room`: asks the bar for the width of its whole text; otherwise
  // takes what the bar leaves.
  ElidingLabel(QWidget* parent, bool wants_room) : QLabel(parent), wants_room_(wants_room) {}
  void SetFullText(const QString& text) {
    full_ = text;
    Elide();
    // A screen reader hears the whole text, also where the panel shortens it.
    setAccessibleName(text);
  }
  const QString& FullText() const { return full_; }
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth() + 8;
    const int text = wants_room_ ? fontMetrics().horizontalAdvance(full_) : 0;
    return {text + frame, QLabel::sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Elide();
  }

 private:
  void Elide() {
    const int room = contentsRect().width() - 4;
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, room);
    if (shown != text()) setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
  }
  QString full_;
  bool wants_room_;
};

ElidingLabel* Eliding(QLabel* label) {
  return static_cast<ElidingLabel*>(label);
}
}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("sbrMain"));
  setSizeGripEnabled(true);
  // The panels sit in a row of their own: the bar's own layout would hand the
  // spare room to a spacer of its own instead of the message panel.
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("pnlStatusRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kPanelSpacing);
  addWidget(row, 1);
  for (int i = 0; i < 7; ++i) {
    // Panels 1 and 3 hold texts of any length; the others short ones.
    QLabel* panel = (i == 0 || i == 2) ? new ElidingLabel(row, i == 2) : new QLabel(row);
    panel->setObjectName(QStringLiteral("pnlStatus%1").arg(i + 1));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    if (i >= 3) panel->setAlignment(Qt::AlignCenter);
    panels_[i] = panel;
    layout->addWidget(panel, i == 0 ? 1 : 0);
  }
  // The message panel takes what the others leave, never the width of its
  // text, so a long message cannot push the others away.
  panels_[0]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  panels_[0]->setMinimumWidth(0);
  panels_[3]->setText(QStringLiteral("*"));
  panels_[3]->setEnabled(false);
  panels_[4]->setText(QStringLiteral("CAPS"));
  panels_[5]->setText(QStringLiteral("NUM"));
  panels_[6]->setText(QStringLiteral("SCRL"));
  panels_[2]->setEnabled(false);  // the legal line is shown greyed
  // A label's accessible name replaces the text it shows, so each name
  // carries the panel's current value (the caret panel's is its text, which
  // Qt reads when no name is set; the setters below keep the others) and the
  // description says what the panel is.
  panels_[0]->setAccessibleDescription(Txt(txt::kPanelMessages));
  panels_[1]->setAccessibleDescription(Txt(txt::kPanelCaret));
  panels_[2]->setAccessibleDescription(Txt(txt::kPanelLegal));
  panels_[3]->setAccessibleDescription(Txt(txt::kPanelDirty));
  panels_[4]->setAccessibleDescription(Txt(txt::kPanelCapsLock));
  panels_[5]->setAccessibleDescription(Txt(txt::kPanelNumLock));
  panels_[6]->setAccessibleDescription(Txt(txt::kPanelScrollLock));
  SetDirty(false);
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
  ApplyWidths();
}

QString StatusPanels::PanelText(int n) const {
  if (n == 1 || n == 3) return Eliding(panels_[n - 1])->FullText();
  return panels_[n - 1]->text();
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
  QString text = Txt(txt::kHello);
  if (!user_name.isEmpty()) text += u' ' + user_name;
  return text + QStringLiteral("! ") + Txt(txt::kPressF1);
}

void StatusPanels::ShowWelcome() {
  tmr_message_->stop();
  Eliding(panels_[0])->SetFullText(welcome_);
}

void StatusPanels::ShowMessage(const QString& text) {
  Eliding(panels_[0])->SetFullText(text);
  tmr_message_->start();
}

void StatusPanels::SetCaretStatus(const QString& text) {
  panels_[1]->setText(text);
  // Grows for a longer status, never shrinks back: the panels stay put.
  if (TextWidth(panels_[1], text) > panels_[1]->minimumWidth()) ApplyWidths();
}

void StatusPanels::SetDirty(bool dirty) {
  panels_[3]->setEnabled(dirty);
  panels_[3]->setAccessibleName(dirty ? Txt(txt::kPanelDirty) : Txt(txt::kPanelClean));
}

void StatusPanels::SetLegalLine(const QString& text) {
  Eliding(panels_[2])->SetFullText(text);
  ApplyWidths();
}

void StatusPanels::RefreshLockKeys() {
  const std::optional<LockStates> states = LockKeys::Read();
  const bool on[3] = {states && states->caps, states && states->num, states && states->scroll};
  for (int i = 0; i < 3; ++i) {
    QLabel* panel = panels_[4 + i];
    panel->setEnabled(on[i]);
    // "Caps Lock: on"; where the platform does not tell, the key's name alone.
    QString name = panel->accessibleDescription();
    if (states) {
      name += QStringLiteral(": ") + (on[i] ? Txt(txt::kLockOn) : Txt(txt::kLockOff));
    }
    panel->setAccessibleName(name);
  }
}

int StatusPanels::TextWidth(const QLabel* panel, const QString& text) const {
  return panel->fontMetrics().horizontalAdvance(text) + 2 * panel->frameWidth() + 8;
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
  // Every panel is as wide as its text in the current font; only the legal
  // line gives way when the bar is narrow (shortened, whole in its tooltip),
  // and the message panel takes the rest.
  int fixed = 0;
  for (int i = 3; i < 7; ++i) {
    const int w = std::max(kLeastWidths[i], TextWidth(panels_[i], panels_[i]->text()));
    panels_[i]->setFixedWidth(w);
    fixed += w;
  }
  const int caret = std::max({panels_[1]->minimumWidth(), TextWidth(panels_[1], kCaretSample),
                              TextWidth(panels_[1], panels_[1]->text())});
  panels_[1]->setMinimumWidth(caret);
  fixed += caret;
  const int legal_text = std::max(kLeastWidths[2], panels_[2]->sizeHint().width());
  const int spacing = 6 * kPanelSpacing + 24;  // the gaps and the size grip
  const int room = width() - fixed - spacing - kMessageRoom;
  // Upper bounds only: a fixed width would feed the bar's own minimum width
  // and keep the window from getting narrower.
  panels_[2]->setMinimumWidth(0);
  panels_[2]->setMaximumWidth(std::max(40, std::min(legal_text, room)));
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
