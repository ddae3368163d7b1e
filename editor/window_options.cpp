/*
 * Carries out the window options: the setters store a value in the shared settings and change the
 * window to match. The constructor builds the popups, sidebar and dock and connects the actions to
 * the setters; Apply pushes stored settings through several of the same setters, so it can run
 * again after a change. An event filter on the main window follows minimising and swaps the window
 * for a tray icon and back.
 */
#include "editor/window_options.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include "editor/code_edit.h"
#include "editor/frm_ivrel_ide.h"
#include "editor/frm_main.h"
#include "editor/line_number_gutter.h"
#include "editor/menu_names.h"
#include "editor/notes_box.h"
#include "editor/option_marks.h"
#include "editor/sidebar.h"
#include "tools/calculator/calculator_panel.h"
#include "ui_common/settings.h"

namespace korvex {

namespace {
constexpr int kTrayIconSize = 16;
}

WindowOptions::WindowOptions(FrmMain* main, Settings& settings)
    : QObject(main), main_(main), settings_(settings) {
  // Comes first because Popup and PopupAction below look their entries up in popups_.
  popups_.BuildPopups(main, PopupMenuRows());

  sidebar_ = new Sidebar(main);
  sidebar_->SetPopup(Popup(menu::kSidebarPopup));
  CalculatorPanel* calculator = sidebar_->Calculator();
  calculator->SetPopup(Popup(menu::kCalcPopup));
  connect(PopupAction(menu::kCalcCopy), &QAction::triggered, calculator, &CalculatorPanel::Copy);
  connect(PopupAction(menu::kCalcPaste), &QAction::triggered, calculator, &CalculatorPanel::Paste);
  connect(PopupAction(menu::kCalcClear), &QAction::triggered, calculator, &CalculatorPanel::Clear);
  // The panel reports hex while the setting holds decimal, so the value is inverted here and again
  // in Apply.
  connect(calculator, &CalculatorPanel::ModeChanged, this,
          [this](bool hex) { settings_.calc_decimal = !hex; });
  dock_ = new QDockWidget(main);
  dock_->setObjectName(QStringLiteral("dockSidebar"));
  dock_->setTitleBarWidget(new QWidget(dock_));  // no title: it is part of the window
  dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
  dock_->setWidget(sidebar_);
  main->addDockWidget(Qt::RightDockWidgetArea, dock_);

  Toggle(menu::kMenuBar, &WindowOptions::SetMenuBarShown);
  Toggle(menu::kSidebar, &WindowOptions::SetSidebarShown);
  Toggle(menu::kLineNumbers, &WindowOptions::SetLineNumbers);
  // Unlike toggled, triggered does not fire on setChecked, so moving the marks in code cannot
  // start another side change.
  connect(main_->Action(menu::kSidebarRight), &QAction::triggered, this,
          [this] { SetSidebarRight(true); });
  connect(main_->Action(menu::kSidebarLeft), &QAction::triggered, this,
          [this] { SetSidebarRight(false); });
  connect(PopupAction(menu::kHideSidebar), &QAction::triggered, this,
          [this] { SetSidebarShown(false); });
  connect(PopupAction(menu::kSwapSidebar), &QAction::triggered, this,
          [this] { SetSidebarRight(!settings_.sidebar_right); });
  connect(PopupAction(menu::kShowNotes), &QAction::toggled, this, &WindowOptions::SetNotesShown);
  connect(PopupAction(menu::kTrayOpen), &QAction::triggered, this, &WindowOptions::RestoreFromTray);
  connect(PopupAction(menu::kTrayExit), &QAction::triggered, this, &WindowOptions::ExitFromTray);
  main->installEventFilter(this);
}

// Hands the action's new checked state to the setter. As toggled also fires on setChecked, a
// setter that moves its own mark has to block the action's signals meanwhile.
void WindowOptions::Toggle(const char* action, void (WindowOptions::*apply)(bool)) {
  connect(main_->Action(QString::fromLatin1(action)), &QAction::toggled, this,
          [this, apply](bool on) { (this->*apply)(on); });
}

// The marks go first, then the window itself. The menu bar is set directly, since SetMenuBarShown
// would also run the event loop and raise the window. Line numbers are left to SetLineNumbers and
// WatchDocument.
void WindowOptions::Apply() {
  ShowOptionMarks(settings_, [this](const char* name) { return main_->Action(name); });
  main_->menuBar()->setVisible(settings_.menu_bar);
  SetSidebarShown(settings_.sidebar);
  SetSidebarRight(settings_.sidebar_right);
  SetNotesShown(settings_.show_notes);
  sidebar_->Calculator()->SetHexMode(!settings_.calc_decimal);
}

void WindowOptions::SetMenuBarShown(bool on) {
  settings_.menu_bar = on;
  // Painting stays off until the pending events have run and the window has been raised, so the
  // steps between do not show. processEvents can run other handlers before this method returns.
  main_->setUpdatesEnabled(false);
  main_->menuBar()->setVisible(on);
  QApplication::processEvents();
  main_->raise();
  main_->activateWindow();
  QApplication::processEvents();
  main_->setUpdatesEnabled(true);
  // Ctrl+M in a document toggles through the action: keep the mark in step.
  QAction* item = main_->Action(menu::kMenuBar);
  // Without the blocker, a call that did not come from the action would emit toggled and run this
  // setter a second time.
  const QSignalBlocker block(item);
  item->setChecked(on);
}

void WindowOptions::SetSidebarShown(bool on) {
  settings_.sidebar = on;
  dock_->setVisible(on);
  QAction* item = main_->Action(menu::kSidebar);
  const QSignalBlocker block(item);
  item->setChecked(on);
  main_->Menu(menu::kSidebarAlignment)->setEnabled(on);
}

void WindowOptions::SetSidebarRight(bool right) {
  settings_.sidebar_right = right;
  const Qt::DockWidgetArea area = right ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
  // A dock already on the wanted side is left alone; Apply may ask for the side it has.
  if (main_->dockWidgetArea(dock_) != area) main_->addDockWidget(area, dock_);
  sidebar_->SetRightSide(right);
  for (const auto& [name, on] :
       {std::pair{menu::kSidebarRight, right}, {menu::kSidebarLeft, !right}}) {
    QAction* item = main_->Action(QString::fromLatin1(name));
    const QSignalBlocker block(item);
    item->setChecked(on);
  }
}

void WindowOptions::SetNotesShown(bool on) {
  settings_.show_notes = on;
  sidebar_->txtNotes()->setVisible(on);
  QAction* item = PopupAction(menu::kShowNotes);
  const QSignalBlocker block(item);
  item->setChecked(on);
}

// The setting is stored even with no document open, so that WatchDocument gives the next one its
// gutter. Only the active document changes at once.
void WindowOptions::SetLineNumbers(bool on) {
  settings_.line_numbers = on;
  FrmIvrelIDE* doc = main_->ActiveDocument();
  if (!doc) return;
  if (on) {
    LineNumberGutter::Attach(doc->txtCode());
  } else {
    LineNumberGutter::Detach(doc->txtCode());
  }
}

void WindowOptions::WatchDocument(FrmIvrelIDE* doc) {
  if (settings_.line_numbers) LineNumberGutter::Attach(doc->txtCode());
  // Attach runs on every text change while the option is on, so it must accept an editor that
  // already has a gutter.
  connect(doc->txtCode(), &QPlainTextEdit::textChanged, this, [this, doc] {
    if (settings_.line_numbers) LineNumberGutter::Attach(doc->txtCode());
  });
}

// --- Tray -----------------------------------------------------------------------

bool WindowOptions::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed and then passed on, so the window still handles it.
  if (watched == main_ && event->type() == QEvent::WindowStateChange) OnMinimizedChanged();
  return QObject::eventFilter(watched, event);
}

// Runs on every window state change, so maximising lands in the else branch too, where removing an
// absent icon does nothing.
void WindowOptions::OnMinimizedChanged() {
  if (main_->isMinimized()) {
    // Without a notification area the window stays on the task bar: hiding
    // it there would leave no way back.
    if (settings_.minimize_to_tray && QSystemTrayIcon::isSystemTrayAvailable()) {
      ShowTrayIcon();
      main_->hide();
    }
  } else {
    RemoveTrayIcon();
  }
}

void WindowOptions::ShowTrayIcon() {
  // Made on first use and then kept: RemoveTrayIcon only hides it, so the next minimise shows the
  // same object.
  if (!tray_) {
    tray_ = new QSystemTrayIcon(this);
    tray_->setObjectName(QStringLiteral("trayIcon"));
    tray_->setIcon(QIcon(main_->windowIcon().pixmap(kTrayIconSize, kTrayIconSize)));
    tray_->setToolTip(QStringLiteral("Korvex"));
    tray_->setContextMenu(Popup(menu::kTrayPopup));
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::DoubleClick) RestoreFromTray();
            });
  }
  tray_->show();
}

void WindowOptions::RemoveTrayIcon() {
  if (tray_) tray_->hide();
}

void WindowOptions::RestoreFromTray() {
  main_->showNormal();
  main_->raise();
  main_->activateWindow();
  RemoveTrayIcon();
}

void WindowOptions::ExitFromTray() {
  RemoveTrayIcon();
  // Each changed document adds 1. With two dirty documents out of three the sum is 2, so the
  // window comes back before Exit unless changes are to be discarded; with one dirty, it is not
  // restored here.
  int dirty = 0;
  for (int i = 0; i < main_->DocumentCount(); ++i) dirty += main_->Document(i)->Model()->IsDirty();
  if (dirty > 1 && !settings_.discard_changes) RestoreFromTray();
  main_->Exit();
}

}  // namespace korvex
