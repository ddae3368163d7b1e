#include "editor/menu_table.h"

#include <QMenuBar>

#include "editor/string_table.h"

namespace korvex {

namespace {

using R = MenuRow;

constexpr MenuRow kRows[] = {
    {"mnuFile", nullptr, 1, "&File", "", R::kSubmenu},
    {"mnuNewTab", "mnuFile", 2, "New Tab", "Ctrl+N", R::kNone},
    {"mnuOpen", "mnuFile", 3, "Open...", "Ctrl+O", R::kNone},
    {"mnuSave", "mnuFile", 4, "Save", "Ctrl+S", R::kDisabled},
    {"mnuSaveAs", "mnuFile", 5, "Save As...", "", R::kDisabled},
    {"mnuClose", "mnuFile", 6, "Close", "Ctrl+W", R::kNone},
    {"-mnuRecentSeparator", "mnuFile", 0, "", "", R::kNone},
    {"mnuRecent", "mnuFile", 7, "Recent Files", "", R::kSubmenu | R::kDisabled},
    {"mnuRecent1", "mnuRecent", 0, "", "", R::kHidden},
    {"mnuRecent2", "mnuRecent", 0, "", "", R::kHidden},
    {"mnuRecent3", "mnuRecent", 0, "", "", R::kHidden},
    {"mnuRecent4", "mnuRecent", 0, "", "", R::kHidden},
    {"mnuRecent5", "mnuRecent", 0, "", "", R::kHidden},
    {"mnuRecent6", "mnuRecent", 0, "", "", R::kHidden},
    {"mnuRecent7", "mnuRecent", 0, "", "", R::kHidden},
    {"mnuRecent8", "mnuRecent", 0, "", "", R::kHidden},
    {"mnuRecent9", "mnuRecent", 0, "", "", R::kHidden},
    {"mnuRecent10", "mnuRecent", 0, "", "", R::kHidden},
    {"-mnuRecentClearSeparator", "mnuRecent", 0, "", "", R::kNone},
    {"mnuRecentClear", "mnuRecent", 57, "Clear", "", R::kNone},
    {"-mnuExitSeparator", "mnuFile", 0, "", "", R::kNone},
    {"mnuExit", "mnuFile", 8, "Exit", "Ctrl+Q", R::kNone},

    {"mnuEdit", nullptr, 9, "&Edit", "", R::kSubmenu},
    {"mnuUndo", "mnuEdit", 10, "Undo", "Ctrl+Z", R::kDisabled},
    {"mnuRedo", "mnuEdit", 60, "Redo", "Ctrl+Y", R::kDisabled},
    {"-mnuEditSeparator1", "mnuEdit", 0, "", "", R::kNone},
    {"mnuCut", "mnuEdit", 11, "Cut\tCtrl+X", "", R::kDisabled},
    {"mnuCopy", "mnuEdit", 12, "Copy\tCtrl+C", "", R::kDisabled},
    {"mnuPaste", "mnuEdit", 13, "Paste\tCtrl+V", "", R::kDisabled},
    {"mnuDelete", "mnuEdit", 14, "Delete\tDel", "", R::kDisabled},
    {"-mnuEditSeparator2", "mnuEdit", 0, "", "", R::kNone},
    {"mnuSelectAll", "mnuEdit", 20, "Select All", "Ctrl+A", R::kNone},

    {"mnuOptions", nullptr, 31, "&Options", "", R::kSubmenu},
    {"mnuAlwaysOnTop", "mnuOptions", 32, "Always on Top", "", R::kCheckable},
    {"mnuRememberSize", "mnuOptions", 62, "Remember Window Size", "", R::kCheckable},
    {"-mnuOptionsSeparator1", "mnuOptions", 0, "", "", R::kNone},
    {"mnuDiscardChanges", "mnuOptions", 35, "Discard Changes on Close", "", R::kCheckable},
    {"mnuShowRecentFiles", "mnuOptions", 36, "Show Recent Files", "", R::kCheckable | R::kChecked},
    {"-mnuOptionsSeparator2", "mnuOptions", 0, "", "", R::kNone},
    {"mnuStatusBar", "mnuOptions", 37, "Status Bar", "", R::kCheckable | R::kChecked},
};

}  // namespace

std::span<const MenuRow> MainMenuRows() {
  return kRows;
}

void MenuSet::Build(QMenuBar* bar, std::span<const MenuRow> rows) {
  for (const MenuRow& row : rows) {
    const QString name = QString::fromLatin1(row.name);
    QMenu* parent = row.parent ? menus_.value(QString::fromLatin1(row.parent)) : nullptr;
    QAction* action = nullptr;
    if (name.startsWith(u'-')) {
      action = parent->addSeparator();
    } else {
      QString caption = QString::fromUtf8(row.caption);
      if (row.number > 0) caption = Txt(row.number, caption);
      if (row.flags & MenuRow::kSubmenu) {
        // Menus on the bar get a mnemonic from their first letter.
        if (!parent && !caption.contains(u'&')) caption.prepend(u'&');
        QMenu* menu = parent ? parent->addMenu(caption) : bar->addMenu(caption);
        menu->setObjectName(name);
        menus_.insert(name, menu);
        action = menu->menuAction();
      } else {
        action = parent->addAction(caption);
        if (*row.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
      }
    }
    action->setObjectName(name);
    action->setCheckable(row.flags & MenuRow::kCheckable);
    action->setChecked(row.flags & MenuRow::kChecked);
    action->setEnabled(!(row.flags & MenuRow::kDisabled));
    action->setVisible(!(row.flags & MenuRow::kHidden));
    actions_.insert(name, action);
  }
}

}  // namespace korvex
