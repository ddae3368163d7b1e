#pragma once

#include <QString>
#include <optional>
#include <span>

#include "decompiler/decompile_options.h"
#include "ui_common/ini_file.h"

// Every key of Settings.ini that the editor reads at start-up, and who writes
// it back. The members' initialisers are the defaults; the table in
// settings.cpp is the one place that spells a section or a key.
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
  DecompileOptions decompile;  // the decompile in use; its dialog and Ctrl+Alt+R write it
  int auto_save = 0;           // 1: on
  int save_interval = 60;
  qint32 background_color = kSystemWindowColor;
  qint32 foreground_color = kSystemWindowTextColor;
  QString font_name = QStringLiteral("Courier New");
  bool font_bold = false;
  bool font_italic = false;
  double font_size = 9;
};

// Who writes a key back: the exit, or the dialog or command that changes it.
// A key may have several writers.
enum SettingWriter : unsigned {
  kWrittenAtExit = 1u << 0,
  kWrittenWithWindowState = 1u << 1,  // at exit, while the size is remembered
  kWrittenWithWindowSize = 1u << 2,   // the same, unless the window is minimized
  kWrittenByDecompileOptions = 1u << 3,
  kWrittenByRefactorToggle = 1u << 4,  // Ctrl+Alt+R
  kWrittenByAutoSave = 1u << 5,
  kWrittenByEmulatorChoice = 1u << 6,
};

struct SettingKey {
  const char* section;
  const char* key;
  unsigned writers;  // SettingWriter bits
  // Takes the stored text (none when the key is missing); a missing or
  // unreadable value leaves the member as it is.
  void (*read)(Settings& s, const std::optional<QString>& stored);
  QString (*write)(const Settings& s);
};

// Every key in the file's order.
std::span<const SettingKey> SettingKeys();

// Reads every key; a missing file, key or unreadable value gives the default.
Settings ReadSettings(const IniFile& file);
// Writes the keys of one writer (several bits: any of them), in the table's
// order, with one read and one write of the file.
bool WriteSettings(IniFile& file, const Settings& s, unsigned writers);
// The keys written at exit. Without a remembered size the window keys are
// removed; `window_minimized` keeps the stored size when the window is minimized.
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
