#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <span>

#include "editor/menu_names.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The main window's menus as a table: each row an item with its object name,
// the menu it belongs to, its text number (or an untranslated caption such as a
// program's name), shortcut and initial state. Commands join by adding rows.
namespace korvex {

struct MenuRow {
  enum Flags : unsigned {
    kNone = 0,
    kCheckable = 1,
    kChecked = 2,
    kDisabled = 4,
    kSubmenu = 8,
    kHidden = 16
  };
  const char* name;      // menu::kNewTab (editor/menu_names.h)
  const char* parent;    // the menu's name; nullptr for the menu bar
  int number;            // text number, 0 for none
  const char* caption;   // shown as it stands where number is 0
  const char* shortcut;  // "" for none
  unsigned flags;
};

std::span<const MenuRow> MainMenuRows();
// The caption of a menu on the bar with a mnemonic no menu before it has taken
// (`used` holds theirs, lower-cased, and gains this one); `english` lends its
// letter to texts without a free one.
QString MenuBarCaption(const QString& caption, const QString& english, QSet<QChar>& used);
// The popup menus (sidebar, calculator, tray): rows without a parent
// start a popup, found by Menu(name).
std::span<const MenuRow> PopupMenuRows();

// The menus and actions built from rows, found by name.
class MenuSet {
 public:
  void Build(QMenuBar* bar, std::span<const MenuRow> rows);
  // Popups owned by `owner`, not on the menu bar.
  void BuildPopups(QWidget* owner, std::span<const MenuRow> rows);
  QAction* Action(const QString& name) const { return actions_.value(name); }
  QMenu* Menu(const QString& name) const { return menus_.value(name); }
  // Whether the items' shortcuts can fire. Qt hands the keys of an active
  // tool window to its owner's menus; a tool window keeps its keys.
  void SetShortcutsLive(bool live);

 private:
  void Build(QMenuBar* bar, QWidget* owner, std::span<const MenuRow> rows);

  QHash<QString, QAction*> actions_;  // separators and submenus too
  QHash<QString, QMenu*> menus_;
  bool shortcuts_live_ = true;
};

}  // namespace korvex
