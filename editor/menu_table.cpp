#include "editor/menu_table.h"

#include <QMenuBar>
#include <QSet>

#include "ui_common/string_table.h"

namespace korvex {

namespace {

using R = MenuRow;

constexpr MenuRow kRows[] = {
    {"mnuFile", nullptr, 1, "&File", "", R::kSubmenu},
    {"mnuNewTab", "mnuFile", 2, "New Tab", "Ctrl+N", R::kNone},
    {"mnuOpen", "mnuFile", 3, "Open...", "Ctrl+O", R::kNone},
    {"mnuSave", "mnuFile", 4, "Save", "Ctrl+S", R::kDisabled},
    {"mnuSaveAs", "mnuFile", 5, "Save As...", "", R::kDisabled},
    {"mnuPrint", "mnuFile", 63, "Print...", "Ctrl+P", R::kDisabled},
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
    {"mnuRevert", "mnuEdit", 15, "Revert", "F5", R::kDisabled},
    {"mnuBackup", "mnuEdit", 16, "Backup...", "Ctrl+K", R::kDisabled},
    {"mnuReadOnly", "mnuEdit", 17, "Read Only", "", R::kCheckable},
    {"-mnuEditSeparator3", "mnuEdit", 0, "", "", R::kNone},
    // Find and Replace and Goto open their windows once those exist.
    {"mnuFindReplace", "mnuEdit", 18, "Find and Replace...", "Ctrl+F", R::kDisabled},
    {"mnuGoto", "mnuEdit", 19, "Goto...", "Ctrl+G", R::kDisabled},
    {"-mnuEditSeparator4", "mnuEdit", 0, "", "", R::kNone},
    {"mnuSelectAll", "mnuEdit", 20, "Select All", "Ctrl+A", R::kNone},
    {"mnuInsertDateTime", "mnuEdit", 21, "Insert Date/Time", "", R::kNone},

    {"mnuFormat", nullptr, 22, "&Format", "", R::kSubmenu},
    {"mnuBackColor", "mnuFormat", 23, "Background Color", "", R::kNone},
    {"mnuForeColor", "mnuFormat", 24, "Foreground Color", "", R::kNone},
    {"mnuResetColors", "mnuFormat", 25, "Reset Colors", "", R::kNone},
    {"-mnuFormatSeparator1", "mnuFormat", 0, "", "", R::kNone},
    {"mnuFont", "mnuFormat", 26, "Font...", "", R::kNone},
    {"mnuFontSize", "mnuFormat", 27, "Font Size", "", R::kSubmenu},
    {"mnuZoomIn", "mnuFontSize", 29, "Zoom In\tCtrl +", "", R::kNone},
    {"mnuZoomOut", "mnuFontSize", 28, "Zoom Out\tCtrl -", "", R::kNone},
    {"mnuResetFont", "mnuFormat", 30, "Reset Font", "", R::kNone},

    {"mnuOptions", nullptr, 31, "&Options", "", R::kSubmenu},
    {"mnuAlwaysOnTop", "mnuOptions", 32, "Always on Top", "", R::kCheckable},
    {"mnuMinimizeToTray", "mnuOptions", 33, "Minimize to System Tray", "", R::kCheckable},
    {"mnuRememberSize", "mnuOptions", 62, "Remember Window Size", "", R::kCheckable},
    {"-mnuOptionsSeparator1", "mnuOptions", 0, "", "", R::kNone},
    {"mnuAutoSave", "mnuOptions", 17000, "Auto Save", "", R::kCheckable},
    {"mnuDiscardChanges", "mnuOptions", 35, "Discard Changes on Close", "", R::kCheckable},
    {"mnuShowRecentFiles", "mnuOptions", 36, "Show Recent Files", "", R::kCheckable | R::kChecked},
    {"-mnuOptionsSeparator2", "mnuOptions", 0, "", "", R::kNone},
    {"mnuLineNumbers", "mnuOptions", 34, "Line Numbers", "Ctrl+L", R::kCheckable | R::kChecked},
    {"mnuInlineHelp", "mnuOptions", 68, "Inline Command Help", "", R::kCheckable | R::kChecked},
    {"-mnuOptionsSeparator3", "mnuOptions", 0, "", "", R::kNone},
    {"mnuMenuBar", "mnuOptions", 47, "Menu Bar", "Ctrl+M", R::kCheckable | R::kChecked},
    {"mnuStatusBar", "mnuOptions", 37, "Status Bar", "", R::kCheckable | R::kChecked},
    {"mnuSidebar", "mnuOptions", 38, "Sidebar", "", R::kCheckable | R::kChecked},
    {"mnuSidebarAlignment", "mnuOptions", 39, "Sidebar Alignment", "", R::kSubmenu},
    {"mnuSidebarRight", "mnuSidebarAlignment", 40, "Right", "", R::kCheckable | R::kChecked},
    {"mnuSidebarLeft", "mnuSidebarAlignment", 41, "Left", "", R::kCheckable},
    {"-mnuOptionsSeparator4", "mnuOptions", 0, "", "", R::kNone},
    // File associations come with their own window.
    {"mnuAssociate", "mnuOptions", 42, "Associate...", "", R::kDisabled},
    {"mnuDecompileOptions", "mnuOptions", 64, "Decompile Options", "Ctrl+D", R::kNone},

    {"mnuTools", nullptr, 43, "&Tools", "", R::kSubmenu},
    {"mnuScriptTemplates", "mnuTools", 45, "Script Templates", "", R::kNone},
    // These tool windows are not there yet: present and disabled.
    {"mnuBatchCompiler", "mnuTools", 44, "Batch Compiler", "Ctrl+B", R::kDisabled},
    {"mnuTextAdjuster", "mnuTools", 46, "Text Adjuster", "Ctrl+T", R::kDisabled},
    {"-mnuToolsSeparator1", "mnuTools", 0, "", "", R::kNone},
    {"mnuHexViewer", "mnuTools", 14000, "Hex Viewer", "Ctrl+H", R::kDisabled},
    {"mnuRomResizer", "mnuTools", 65, "ROM Resizer", "Ctrl+R", R::kDisabled},
    {"-mnuToolsSeparator2", "mnuTools", 0, "", "", R::kNone},
    {"mnuGapscan", "mnuTools", 0, "Gapscan", "", R::kDisabled},
    {"mnuDravik", "mnuTools", 0, "Dravik", "", R::kDisabled},

    {"mnuHelp", nullptr, 48, "&Help", "", R::kSubmenu},
    {"mnuCommandHelp", "mnuHelp", 61, "Command Help\tF1", "", R::kDisabled},
    {"mnuGuide", "mnuHelp", 49, "Guide", "F2", R::kNone},
    {"mnuAbout", "mnuHelp", 50, "About", "", R::kNone},
    {"-mnuHelpSeparator1", "mnuHelp", 0, "", "", R::kNone},
    {"mnuLiveUpdate", "mnuHelp", 51, "Live Update", "", R::kSubmenu},
    {"mnuCheckNow", "mnuLiveUpdate", 66, "Check Now...", "Ctrl+U", R::kDisabled},
    {"mnuAutoCheck", "mnuLiveUpdate", 67, "Automatically Check", "", R::kCheckable | R::kChecked},
};

// Popup menus: each row whose parent is nullptr starts a popup. The
// document's own popup is built by the document.
constexpr MenuRow kPopupRows[] = {
    {"mnuSidebarPopup", nullptr, 0, "", "", R::kSubmenu},
    {"mnuHideSidebar", "mnuSidebarPopup", 52, "Hide Sidebar", "", R::kNone},
    {"mnuSwapSidebar", "mnuSidebarPopup", 53, "Swap Sidebar Alignment", "", R::kNone},
    {"-mnuSidebarPopupSeparator", "mnuSidebarPopup", 0, "", "", R::kNone},
    {"mnuShowNotes", "mnuSidebarPopup", 54, "Show Notes", "", R::kCheckable | R::kChecked},

    {"mnuCalcPopup", nullptr, 0, "", "", R::kSubmenu},
    {"mnuCalcCopy", "mnuCalcPopup", 55, "Copy", "", R::kNone},
    {"mnuCalcPaste", "mnuCalcPopup", 56, "Paste", "", R::kNone},
    {"-mnuCalcPopupSeparator", "mnuCalcPopup", 0, "", "", R::kNone},
    {"mnuCalcClear", "mnuCalcPopup", 57, "Clear", "", R::kNone},

    {"mnuTrayPopup", nullptr, 0, "", "", R::kSubmenu},
    {"mnuTrayOpen", "mnuTrayPopup", 58, "Open Korvex", "", R::kNone},
    {"mnuTrayExit", "mnuTrayPopup", 59, "Exit", "", R::kNone},
};

// The letter at `i` is free to be a mnemonic: a letter typed by one key, not
// taken by another menu of the bar (compared without case).
bool FreeLetter(const QString& text, qsizetype i, const QSet<QChar>& used) {
  // Alphabets whose letters are keys of their layouts; ideographs are not.
  constexpr char16_t kLastAlphabetic = 0x052F;  // Latin, Greek, Cyrillic
  return text[i].isLetter() && text[i].unicode() <= kLastAlphabetic &&
         !used.contains(text[i].toLower());
}

// The first free letter of `text`, word starts first; -1 when there is none.
qsizetype FreeMnemonic(const QString& text, const QSet<QChar>& used) {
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
  if (const qsizetype i = FreeMnemonic(latin, used); i >= 0) {
    used.insert(latin[i].toLower());
    return plain + QStringLiteral("(&") + latin[i].toUpper() + u')';
  }
  return plain;
}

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

void MenuSet::Build(QMenuBar* bar, QWidget* owner, std::span<const MenuRow> rows) {
  QSet<QChar> bar_mnemonics;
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
        // Each menu on the bar gets a mnemonic of its own, so Alt and a letter
        // opens exactly one menu in every language.
        if (bar && !parent)
          caption = MenuBarCaption(caption, QString::fromUtf8(row.caption), bar_mnemonics);
        QMenu* menu = parent ? parent->addMenu(caption)
                      : bar  ? bar->addMenu(caption)
                             : new QMenu(caption, owner);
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
