/*
 * Turns constant tables of rows into Qt menus and keeps the resulting actions and menus findable
 * by name. Both public ways in lead to one private Build, which walks the rows once from top to
 * bottom, looks each parent up among the menus made so far and applies the row's flags. Captions
 * on the menu bar go through MenuBarCaption on the way, which shares a set of taken letters across
 * the walk. SetShortcutsLive later works on the stored actions, so it affects what has been built
 * by then.
 */
#include "editor/menu_table.h"

#include <QAction>
#include <QMenuBar>
#include <QSet>

#include "editor/menu_names.h"
#include "ui_common/string_table.h"

namespace korvex {

namespace {

using R = MenuRow;

// Order is part of the data: items appear in row order, and a submenu's row must stand above the
// rows that name it as parent, since Build looks the parent up in what it has already made. A
// number above 0 picks the text and the caption is then ignored; rows with 0 show their caption,
// as "Gapscan" does. The recent-file rows start hidden with an empty caption.
constexpr MenuRow kRows[] = {
    {menu::kFile, nullptr, 1, "", "", R::kSubmenu},
    {menu::kNewTab, menu::kFile, 2, "", "Ctrl+N", R::kNone},
    {menu::kOpen, menu::kFile, 3, "", "Ctrl+O", R::kNone},
    {menu::kSave, menu::kFile, 4, "", "Ctrl+S", R::kDisabled},
    {menu::kSaveAs, menu::kFile, 5, "", "", R::kDisabled},
    {menu::kPrint, menu::kFile, 63, "", "Ctrl+P", R::kDisabled},
    {menu::kExport, menu::kFile, 18650, "", "", R::kSubmenu},
    {menu::kExportPret, menu::kExport, 18651, "", "", R::kNone},
    {menu::kClose, menu::kFile, 6, "", "Ctrl+W", R::kNone},
    {menu::kRecentSeparator, menu::kFile, 0, "", "", R::kNone},
    {menu::kRecent, menu::kFile, 7, "", "", R::kSubmenu | R::kDisabled},
    {menu::kRecent1, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecent2, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecent3, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecent4, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecent5, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecent6, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecent7, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecent8, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecent9, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecent10, menu::kRecent, 0, "", "", R::kHidden},
    {menu::kRecentClearSeparator, menu::kRecent, 0, "", "", R::kNone},
    {menu::kRecentClear, menu::kRecent, 57, "", "", R::kNone},
    {menu::kExitSeparator, menu::kFile, 0, "", "", R::kNone},
    {menu::kExit, menu::kFile, 8, "", "Ctrl+Q", R::kNone},

    {menu::kEdit, nullptr, 9, "", "", R::kSubmenu},
    {menu::kUndo, menu::kEdit, 10, "", "Ctrl+Z", R::kDisabled},
    {menu::kRedo, menu::kEdit, 60, "", "Ctrl+Y", R::kDisabled},
    {menu::kUndoLastCompile, menu::kEdit, 18600, "", "", R::kDisabled},
    {menu::kRedoLastCompile, menu::kEdit, 18601, "", "", R::kDisabled},
    {menu::kEditSeparator1, menu::kEdit, 0, "", "", R::kNone},
    {menu::kCut, menu::kEdit, 11, "", "", R::kDisabled},
    {menu::kCopy, menu::kEdit, 12, "", "", R::kDisabled},
    {menu::kPaste, menu::kEdit, 13, "", "", R::kDisabled},
    {menu::kDelete, menu::kEdit, 14, "", "", R::kDisabled},
    {menu::kEditSeparator2, menu::kEdit, 0, "", "", R::kNone},
    {menu::kRevert, menu::kEdit, 15, "", "F5", R::kDisabled},
    {menu::kBackup, menu::kEdit, 16, "", "Ctrl+K", R::kDisabled},
    {menu::kReadOnly, menu::kEdit, 17, "", "", R::kCheckable},
    {menu::kEditSeparator3, menu::kEdit, 0, "", "", R::kNone},
    {menu::kFindReplace, menu::kEdit, 18, "", "Ctrl+F", R::kDisabled},
    {menu::kGoto, menu::kEdit, 19, "", "Ctrl+G", R::kNone},
    {menu::kEditSeparator4, menu::kEdit, 0, "", "", R::kNone},
    {menu::kSelectAll, menu::kEdit, 20, "", "Ctrl+A", R::kNone},
    {menu::kInsertDateTime, menu::kEdit, 21, "", "", R::kNone},

    {menu::kFormat, nullptr, 22, "", "", R::kSubmenu},
    {menu::kBackColor, menu::kFormat, 23, "", "", R::kNone},
    {menu::kForeColor, menu::kFormat, 24, "", "", R::kNone},
    {menu::kResetColors, menu::kFormat, 25, "", "", R::kNone},
    {menu::kFormatSeparator1, menu::kFormat, 0, "", "", R::kNone},
    {menu::kFont, menu::kFormat, 26, "", "", R::kNone},
    {menu::kFontSize, menu::kFormat, 27, "", "", R::kSubmenu},
    {menu::kZoomIn, menu::kFontSize, 29, "", "", R::kNone},
    {menu::kZoomOut, menu::kFontSize, 28, "", "", R::kNone},
    {menu::kResetFont, menu::kFormat, 30, "", "", R::kNone},

    {menu::kOptions, nullptr, 31, "", "", R::kSubmenu},
    {menu::kAlwaysOnTop, menu::kOptions, 32, "", "", R::kCheckable},
    {menu::kMinimizeToTray, menu::kOptions, 33, "", "", R::kCheckable},
    {menu::kRememberSize, menu::kOptions, 62, "", "", R::kCheckable},
    {menu::kOptionsSeparator1, menu::kOptions, 0, "", "", R::kNone},
    {menu::kAutoSave, menu::kOptions, 17000, "", "", R::kCheckable},
    {menu::kDiscardChanges, menu::kOptions, 35, "", "", R::kCheckable},
    {menu::kShowRecentFiles, menu::kOptions, 36, "", "", R::kCheckable | R::kChecked},
    {menu::kOptionsSeparator2, menu::kOptions, 0, "", "", R::kNone},
    {menu::kLineNumbers, menu::kOptions, 34, "", "Ctrl+L", R::kCheckable | R::kChecked},
    {menu::kInlineHelp, menu::kOptions, 68, "", "", R::kCheckable | R::kChecked},
    {menu::kLiveCheck, menu::kOptions, 18000, "", "", R::kCheckable | R::kChecked},
    {menu::kOptionsSeparator3, menu::kOptions, 0, "", "", R::kNone},
    {menu::kMenuBar, menu::kOptions, 47, "", "Ctrl+M", R::kCheckable | R::kChecked},
    {menu::kStatusBar, menu::kOptions, 37, "", "", R::kCheckable | R::kChecked},
    {menu::kSidebar, menu::kOptions, 38, "", "", R::kCheckable | R::kChecked},
    {menu::kSidebarAlignment, menu::kOptions, 39, "", "", R::kSubmenu},
    {menu::kSidebarRight, menu::kSidebarAlignment, 40, "", "", R::kCheckable | R::kChecked},
    {menu::kSidebarLeft, menu::kSidebarAlignment, 41, "", "", R::kCheckable},
    {menu::kOptionsSeparator4, menu::kOptions, 0, "", "", R::kNone},
    // File associations come with their own window.
    {menu::kAssociate, menu::kOptions, 42, "", "", R::kNone},
    {menu::kDecompileOptions, menu::kOptions, 64, "", "Ctrl+D", R::kNone},

    {menu::kTools, nullptr, 43, "", "", R::kSubmenu},
    {menu::kScriptTemplates, menu::kTools, 45, "", "", R::kNone},
    {menu::kBatchCompiler, menu::kTools, 44, "", "Ctrl+B", R::kNone},
    {menu::kTextAdjuster, menu::kTools, 46, "", "Ctrl+T", R::kNone},
    {menu::kToolsSeparator1, menu::kTools, 0, "", "", R::kNone},
    {menu::kHexViewer, menu::kTools, 14000, "", "Ctrl+H", R::kDisabled},
    {menu::kRomResizer, menu::kTools, 65, "", "Ctrl+R", R::kDisabled},
    // Ctrl+M is the menu bar switch; Shift+M is no document command.
    {menu::kMapEvents, menu::kTools, 18500, "", "Ctrl+Shift+M", R::kDisabled},
    {menu::kToolsSeparator2, menu::kTools, 0, "", "", R::kNone},
    {menu::kGapscan, menu::kTools, 0, "Gapscan", "", R::kDisabled},
    {menu::kDravik, menu::kTools, 0, "Dravik", "", R::kDisabled},

    {menu::kHelp, nullptr, 48, "", "", R::kSubmenu},
    {menu::kCommandHelp, menu::kHelp, 61, "", "", R::kNone},
    {menu::kGuide, menu::kHelp, 49, "", "F2", R::kNone},
    {menu::kAbout, menu::kHelp, 50, "", "", R::kNone},
    {menu::kHelpSeparator1, menu::kHelp, 0, "", "", R::kNone},
    {menu::kLiveUpdate, menu::kHelp, 51, "", "", R::kSubmenu},
    {menu::kCheckNow, menu::kLiveUpdate, 66, "", "Ctrl+U", R::kDisabled},
    {menu::kAutoCheck, menu::kLiveUpdate, 67, "", "", R::kCheckable | R::kChecked},
};

// Popup menus: each row whose parent is nullptr starts a popup. The
// document's own popup is built by the document.
constexpr MenuRow kPopupRows[] = {
    {menu::kSidebarPopup, nullptr, 0, "", "", R::kSubmenu},
    {menu::kHideSidebar, menu::kSidebarPopup, 52, "", "", R::kNone},
    {menu::kSwapSidebar, menu::kSidebarPopup, 53, "", "", R::kNone},
    {menu::kSidebarPopupSeparator, menu::kSidebarPopup, 0, "", "", R::kNone},
    {menu::kShowNotes, menu::kSidebarPopup, 54, "", "", R::kCheckable | R::kChecked},

    {menu::kCalcPopup, nullptr, 0, "", "", R::kSubmenu},
    {menu::kCalcCopy, menu::kCalcPopup, 55, "", "", R::kNone},
    {menu::kCalcPaste, menu::kCalcPopup, 56, "", "", R::kNone},
    {menu::kCalcPopupSeparator, menu::kCalcPopup, 0, "", "", R::kNone},
    {menu::kCalcClear, menu::kCalcPopup, 57, "", "", R::kNone},

    {menu::kTrayPopup, nullptr, 0, "", "", R::kSubmenu},
    {menu::kTrayOpen, menu::kTrayPopup, 58, "", "", R::kNone},
    {menu::kTrayExit, menu::kTrayPopup, 59, "", "", R::kNone},
};

// The letter at `i` is free to be a mnemonic: a letter typed by one key, not
// taken by another menu of the bar (compared without case).
bool FreeLetter(const QString& text, qsizetype i, const QSet<QChar>& used) {
  // Alphabets whose letters are keys of their layouts; ideographs are not.
  constexpr char16_t kLastAlphabetic = 0x052F;  // Latin, Greek, Cyrillic
  // Ideographs count as letters for isLetter too, so the upper bound is what keeps them out:
  // U+6587 is above 0x052F and fails. The set holds lower-case letters, so the candidate is
  // lowered before the lookup and "F" is refused once "f" is in.
  return text[i].isLetter() && text[i].unicode() <= kLastAlphabetic &&
         !used.contains(text[i].toLower());
}

// The first free letter of `text`, word starts first; -1 when there is none.
qsizetype FreeMnemonic(const QString& text, const QSet<QChar>& used) {
  // Two passes, so that a free letter at a word start beats an earlier one inside a word. With f
  // taken, "Format" has no word start left and the second pass returns 1, the o; with f and o
  // taken it returns 2, the r.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if ((i == 0 || text[i - 1].isSpace()) && FreeLetter(text, i, used)) return i;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (FreeLetter(text, i, used)) return i;
  }
  return -1;
}

}  // namespace

QString MenuBarCaption(const QString& caption, const QString& english, QSet<QChar>& used) {
  // A mnemonic the text brings itself is kept while no other menu has it.
  const qsizetype marked = caption.indexOf(u'&');
  // Only the first ampersand is looked at. The size test keeps a trailing one from reading past
  // the end, and a doubled one is Qt's way to show a plain ampersand, so neither counts as a
  // mnemonic.
  if (marked >= 0 && marked + 1 < caption.size() && caption[marked + 1] != u'&' &&
      FreeLetter(caption, marked + 1, used)) {
    used.insert(caption[marked + 1].toLower());
    return caption;
  }
  QString plain = caption;
  plain.remove(u'&');
  if (const qsizetype i = FreeMnemonic(plain, used); i >= 0) {
    used.insert(plain[i].toLower());
    return plain.left(i) + u'&' + plain.mid(i);
  }
  // Texts without a free letter (Chinese) carry the English one in brackets,
  // as the desktops of those languages do: "文件(&F)".
  QString latin = english;
  latin.remove(u'&');
  // With f already taken, "File" lends its i and the result ends in "(&I)"; the letter is stored
  // in lower case but shown as a capital.
  if (const qsizetype i = FreeMnemonic(latin, used); i >= 0) {
    used.insert(latin[i].toLower());
    return plain + QStringLiteral("(&") + latin[i].toUpper() + u')';
  }
  // Both texts are used up: the menu goes without a mnemonic, and the set stays as it was.
  return plain;
}

// The span views a constant array with static lifetime, so callers may keep it for the whole run.
std::span<const MenuRow> MainMenuRows() {
  return kRows;
}

std::span<const MenuRow> PopupMenuRows() {
  return kPopupRows;
}

void MenuSet::Build(QMenuBar* bar, std::span<const MenuRow> rows) {
  Build(bar, nullptr, rows);
}

void MenuSet::BuildPopups(QWidget* owner, std::span<const MenuRow> rows) {
  Build(nullptr, owner, rows);
}

// The public forms pass either bar or owner and null for the other. That decides where a submenu
// row without a parent goes: onto the bar, or into a free-standing QMenu that owner deletes as its
// Qt parent.
void MenuSet::Build(QMenuBar* bar, QWidget* owner, std::span<const MenuRow> rows) {
  QSet<QChar> bar_mnemonics;
  for (const MenuRow& row : rows) {
    const QString name = QString::fromLatin1(row.name);
    // menus_ is a member, so a parent may also come from an earlier Build. An unknown name gives
    // nullptr just like a row without a parent; separators and plain items use the pointer
    // untested, so their menu must already exist.
    QMenu* parent = row.parent ? menus_.value(QString::fromLatin1(row.parent)) : nullptr;
    QAction* action = nullptr;
    if (name.startsWith(u'-')) {
      action = parent->addSeparator();
    } else {
      QString caption = row.number > 0 ? Txt(row.number) : QString::fromUtf8(row.caption);
      if (row.flags & MenuRow::kSubmenu) {
        // Each menu on the bar gets a mnemonic of its own, so Alt and a letter
        // opens exactly one menu in every language.
        if (bar && !parent)
          caption =
              MenuBarCaption(caption, StringTable::Instance().English(row.number), bar_mnemonics);
        QMenu* menu = parent ? parent->addMenu(caption)
                      : bar  ? bar->addMenu(caption)
                             : new QMenu(caption, owner);
        menu->setObjectName(name);
        menus_.insert(name, menu);
        // A menu's own action stands for it from here on, so names, flags and Action() work for
        // submenus as for items.
        action = menu->menuAction();
      } else {
        action = parent->addAction(caption);
        // The test reads the first character, so "" means no shortcut and a null pointer is not
        // allowed here.
        if (*row.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
      }
    }
    action->setObjectName(name);
    // Rows marked R::kCheckable | R::kChecked carry 1 | 2 = 3 and pass both tests. The action
    // enters actions_ only after its state is set, so nobody can have found it by name and
    // connected to the toggles fired here.
    action->setCheckable(row.flags & MenuRow::kCheckable);
    action->setChecked(row.flags & MenuRow::kChecked);
    action->setEnabled(!(row.flags & MenuRow::kDisabled));
    action->setVisible(!(row.flags & MenuRow::kHidden));
    // insert replaces an entry of the same name, so names must be unique across all builds or the
    // earlier action can no longer be found.
    actions_.insert(name, action);
  }
}

void MenuSet::SetShortcutsLive(bool live) {
  // The flag's initial true matches Qt::WindowShortcut, the default context of a new action; a
  // call that changes nothing skips the loop.
  if (live == shortcuts_live_) return;
  shortcuts_live_ = live;
  // A widget-only context on a menu item never matches: the menu bar never
  // holds the focus while a key goes to a shortcut.
  for (QAction* action : std::as_const(actions_)) {
    // Actions without a shortcut are left alone, as the context governs nothing on them.
    if (!action->shortcut().isEmpty())
      action->setShortcutContext(live ? Qt::WindowShortcut : Qt::WidgetShortcut);
  }
}

}  // namespace korvex
