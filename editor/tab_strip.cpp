/*
 * Shows the document tabs with buttons for previous, next, list and close. The buttons and the
 * list change only the tab bar's current index; its currentChanged signal then brings Refresh,
 * which sets what is enabled. Closing is not done here: the button just emits CloseRequested.
 */
#include "editor/tab_strip.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {
QToolButton* MakeButton(QWidget* parent, const char* name, const char* icon, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(icon))));
  button->setToolTip(tip);
  button->setAccessibleName(tip);  // an icon alone says nothing to a screen reader
  button->setAutoRaise(true);
  // A click leaves the keyboard focus where it was, for instance in the text being edited.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}
}  // namespace

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tabStrip"));
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("tabDocuments"));
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  tabs_->setDocumentMode(true);
  tabs_->setFocusPolicy(Qt::NoFocus);
  cmd_previous_ = MakeButton(this, "cmdPrevious", "tab_previous", Txt(txt::kPreviousTab));
  cmd_next_ = MakeButton(this, "cmdNext", "tab_next", Txt(txt::kNextTab));
  cmd_list_ = MakeButton(this, "cmdTabList", "tab_list", Txt(txt::kTabList));
  cmd_close_ = MakeButton(this, "cmdClose", "tab_close", Txt(txt::kCloseMenuItem));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 0);
  layout->setSpacing(0);
  layout->addWidget(tabs_, 1, Qt::AlignBottom);
  for (QToolButton* b : {cmd_previous_, cmd_next_, cmd_list_, cmd_close_}) layout->addWidget(b);

  connect(cmd_previous_, &QToolButton::clicked, this, [this] {
    // Stops at the first tab instead of wrapping round; with no tabs the index is -1 and nothing
    // happens.
    if (tabs_->currentIndex() > 0) tabs_->setCurrentIndex(tabs_->currentIndex() - 1);
  });
  connect(cmd_next_, &QToolButton::clicked, this, [this] {
    if (tabs_->currentIndex() + 1 < tabs_->count())
      tabs_->setCurrentIndex(tabs_->currentIndex() + 1);
  });
  connect(cmd_list_, &QToolButton::clicked, this, [this] {
    QMenu* menu = BuildTabList(this);
    // popup() returns at once, so the menu has to delete itself when it closes; otherwise each
    // click would leave one more behind on the strip.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(cmd_list_->mapToGlobal(QPoint(0, cmd_list_->height())));
  });
  connect(cmd_close_, &QToolButton::clicked, this, &TabStrip::CloseRequested);
  // The signal comes only when the current index changes. A tab added behind the current one does
  // not send it, so Refresh must then be called separately.
  connect(tabs_, &QTabBar::currentChanged, this, &TabStrip::Refresh);
  Refresh();
}

QMenu* TabStrip::BuildTabList(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("mnuTabs"));
  for (int i = 0; i < tabs_->count(); ++i) {
    // QMenu puts the text after the tab character in its shortcut column, which lines the titles
    // up behind the numbers.
    QAction* action = menu->addAction(QStringLiteral("%1.\t%2").arg(i + 1).arg(tabs_->tabText(i)));
    action->setCheckable(true);
    action->setChecked(i == tabs_->currentIndex());
    if (i == tabs_->currentIndex()) menu->setDefaultAction(action);
    // The index is fixed when the menu is built, so the menu is good only while the tabs keep
    // their order.
    connect(action, &QAction::triggered, tabs_, [this, i] { tabs_->setCurrentIndex(i); });
  }
  return menu;
}

void TabStrip::Refresh() {
  const int count = tabs_->count();
  const int current = tabs_->currentIndex();
  cmd_previous_->setEnabled(current > 0);
  // With three tabs and the last one current, 2 + 1 < 3 is false and the button is off.
  cmd_next_->setEnabled(current >= 0 && current + 1 < count);
  cmd_list_->setEnabled(count >= 2);
  cmd_close_->setEnabled(count >= 2);
  // A single document needs no strip, so it is hidden until there are two.
  setVisible(count >= 2);
}

}  // namespace korvex
