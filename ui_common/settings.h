#pragma once

#include <QString>

#include "ui_common/ini_file.h"

// Every key of Settings.ini that the editor reads at start-up and writes at
// exit, with its default.
namespace korvex {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kDesignWidth = 775;
inline constexpr int kDesignHeight = 459;
// System colour references: 0x80000000 plus the colour's index.
inline constexpr qint32 kSystemWindowColor = static_cast<qint32>(0x80000005u);
inline constexpr qint32 kSystemWindowTextColor = static_cast<qint32>(0x80000008u);

struct Settings {
  bool always_on_top = false;
  bool minimize_to_tray = false;
  bool remember_size = false;
  int window_state = 0;                                   // 0 normal, 1 minimized, 2 maximized
  double window_height = kDesignHeight * kTwipsPerPixel;  // twips
  double window_width = kDesignWidth * kTwipsPerPixel;
  bool discard_changes = false;  // "IgnoreChanges"
  bool line_numbers = true;
  bool menu_bar = true;
  bool status_bar = true;
  bool sidebar = true;
  bool sidebar_right = true;
  bool show_notes = true;
  bool show_recent_files = true;
  bool calc_decimal = true;
  bool inline_help = true;
  bool live_check = true;  // problems underlined and listed as the user types
  bool auto_update_check = true;
  bool no_log = false;
  QString emulator_path;
  int decompile_mode = 1;
  int comments = 1;
  int refactoring = 0;
  QString comment_char = QStringLiteral("'");
  QString refactor_dynamic;
  int auto_save = 0;
  int save_interval = 60;
  qint32 background_color = kSystemWindowColor;
  qint32 foreground_color = kSystemWindowTextColor;
  QString font_name = QStringLiteral("Courier New");
  bool font_bold = false;
  bool font_italic = false;
  double font_size = 9;
};

// Reads every key; a missing file, key or unreadable value gives the default.
Settings ReadSettings(const IniFile& file);
// The keys written at exit, in the table's order. `window_minimized` keeps the
// stored size when the window is minimized.
bool WriteExitSettings(IniFile& file, const Settings& s, bool window_minimized);

// Settings.ini (and Notes.txt beside it) lives in the program folder of a
// portable copy when that is writable, else in $XDG_CONFIG_HOME/korvex/.
QString SettingsPathFor(const QString& program_folder, const QString& executable);
// The same for this program.
QString DefaultSettingsPath();
// True when files can be created in `folder`.
bool IsWritableFolder(const QString& folder);
// True for a portable copy: not one the system installed (see
// core/data_folder.h), and in a folder that takes new files. Only such a copy
// keeps its files beside itself and replaces itself with an update; an
// installed one never does, whoever runs it, root included.
bool IsPortableCopy(const QString& program_folder, const QString& executable);
QString ProgramFolder();
// The folder of the standard headers, the templates and the guide: the program
// folder, else an installed copy's share/korvex (the rule of korvex-cli too).
QString DataFolderPath();

}  // namespace korvex
