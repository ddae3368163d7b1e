#include "ui_common/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "core/data_folder.h"

namespace korvex {

namespace {
const QString kOptions = QStringLiteral("Options");
const QString kFormat = QStringLiteral("Format");

// The shortest text that reads back as the same number.
QString Number(double v) {
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
}  // namespace

Settings ReadSettings(const IniFile& file) {
  // One read of the file, then lookups in memory.
  const IniDocument doc = file.Load();
  auto text = [&](const QString& sec, const QString& key, const QString& def) {
    return doc.Value(sec, key).value_or(def);
  };
  auto boolean = [&](const QString& key, bool def) {
    return ParseIniBool(text(kOptions, key, {}), def);
  };
  auto number = [&](const QString& sec, const QString& key, long long def) {
    bool ok = false;
    const long long n = text(sec, key, {}).toLongLong(&ok);
    return ok ? n : def;
  };
  auto real = [&](const QString& sec, const QString& key, double def) {
    bool ok = false;
    const double n = text(sec, key, {}).toDouble(&ok);
    return ok ? n : def;
  };

  Settings s;
  s.always_on_top = boolean(QStringLiteral("AlwaysOnTop"), s.always_on_top);
  s.minimize_to_tray = boolean(QStringLiteral("MinimizeToSystemTray"), s.minimize_to_tray);
  s.remember_size = boolean(QStringLiteral("RememberSize"), s.remember_size);
  s.window_state = static_cast<int>(number(kOptions, QStringLiteral("WindowState"), 0));
  s.window_height = real(kOptions, QStringLiteral("WindowHeight"), s.window_height);
  s.window_width = real(kOptions, QStringLiteral("WindowWidth"), s.window_width);
  s.discard_changes = boolean(QStringLiteral("IgnoreChanges"), s.discard_changes);
  s.line_numbers = boolean(QStringLiteral("LineNumbers"), s.line_numbers);
  s.menu_bar = boolean(QStringLiteral("MenuBar"), s.menu_bar);
  s.status_bar = boolean(QStringLiteral("StatusBar"), s.status_bar);
  s.sidebar = boolean(QStringLiteral("Sidebar"), s.sidebar);
  s.sidebar_right = boolean(QStringLiteral("SidebarAlignment"), s.sidebar_right);
  s.show_notes = boolean(QStringLiteral("ShowNotes"), s.show_notes);
  s.show_recent_files = boolean(QStringLiteral("ShowRecentFiles"), s.show_recent_files);
  s.calc_decimal = boolean(QStringLiteral("CalcMode"), s.calc_decimal);
  s.inline_help = boolean(QStringLiteral("InlineHelp"), s.inline_help);
  s.live_check = boolean(QStringLiteral("LiveCheck"), s.live_check);
  s.auto_update_check = boolean(QStringLiteral("AutoUpdateCheck"), s.auto_update_check);
  s.no_log = boolean(QStringLiteral("NoLog"), s.no_log);
  s.emulator_path = text(kOptions, QStringLiteral("EmulatorPath"), {});
  s.decompile_mode = static_cast<int>(number(kOptions, QStringLiteral("DecompileMode"), 1));
  s.comments = static_cast<int>(number(kOptions, QStringLiteral("Comments"), 1));
  s.refactoring = static_cast<int>(number(kOptions, QStringLiteral("Refactoring"), 0));
  s.comment_char = text(kOptions, QStringLiteral("CommentChar"), s.comment_char);
  s.refactor_dynamic = text(kOptions, QStringLiteral("RefactorDynamic"), {});
  s.auto_save = static_cast<int>(number(kOptions, QStringLiteral("AutoSave"), 0));
  s.save_interval = static_cast<int>(number(kOptions, QStringLiteral("SaveInterval"), 60));
  s.background_color =
      static_cast<qint32>(number(kFormat, QStringLiteral("BackgroundColor"), s.background_color));
  s.foreground_color =
      static_cast<qint32>(number(kFormat, QStringLiteral("ForegroundColor"), s.foreground_color));
  s.font_name = text(kFormat, QStringLiteral("FontName"), s.font_name);
  s.font_bold = number(kFormat, QStringLiteral("FontBold"), 0) != 0;
  s.font_italic = number(kFormat, QStringLiteral("FontItalic"), 0) != 0;
  s.font_size = real(kFormat, QStringLiteral("FontSize"), s.font_size);
  return s;
}

bool WriteExitSettings(IniFile& file, const Settings& s, bool window_minimized) {
  IniDocument doc = file.Load();
  auto put = [&](const QString& sec, const char* key, const std::optional<QString>& v) {
    doc.SetValue(sec, QString::fromLatin1(key), v);
  };
  auto flag = [&](const char* key, bool v) {
    put(kOptions, key, v ? QStringLiteral("1") : QStringLiteral("0"));
  };
  flag("AlwaysOnTop", s.always_on_top);
  flag("MinimizeToSystemTray", s.minimize_to_tray);
  flag("RememberSize", s.remember_size);
  if (s.remember_size) {
    put(kOptions, "WindowState", QString::number(s.window_state));
    if (!window_minimized) {
      put(kOptions, "WindowHeight", Number(s.window_height));
      put(kOptions, "WindowWidth", Number(s.window_width));
    }
  } else {
    put(kOptions, "WindowState", std::nullopt);
    put(kOptions, "WindowHeight", std::nullopt);
    put(kOptions, "WindowWidth", std::nullopt);
  }
  flag("IgnoreChanges", s.discard_changes);
  flag("LineNumbers", s.line_numbers);
  flag("MenuBar", s.menu_bar);
  flag("StatusBar", s.status_bar);
  flag("Sidebar", s.sidebar);
  flag("SidebarAlignment", s.sidebar_right);
  flag("ShowNotes", s.show_notes);
  flag("ShowRecentFiles", s.show_recent_files);
  flag("CalcMode", s.calc_decimal);
  flag("InlineHelp", s.inline_help);
  flag("LiveCheck", s.live_check);
  flag("AutoUpdateCheck", s.auto_update_check);
  flag("NoLog", s.no_log);
  put(kOptions, "EmulatorPath", s.emulator_path);
  put(kFormat, "BackgroundColor", QString::number(s.background_color));
  put(kFormat, "ForegroundColor", QString::number(s.foreground_color));
  put(kFormat, "FontName", s.font_name);
  put(kFormat, "FontBold", s.font_bold ? QStringLiteral("1") : QStringLiteral("0"));
  put(kFormat, "FontItalic", s.font_italic ? QStringLiteral("1") : QStringLiteral("0"));
  put(kFormat, "FontSize", Number(s.font_size));
  return file.Store(doc);
}

QString ProgramFolder() {
  return QCoreApplication::applicationDirPath();
}

QString DataFolderPath() {
  return QFile::decodeName(
      QByteArray::fromStdString(DataFolder(QFile::encodeName(ProgramFolder()).toStdString())));
}

bool IsWritableFolder(const QString& folder) {
  QTemporaryFile probe(folder + QStringLiteral("/.korvex-write-test-XXXXXX"));
  return probe.open();
}

bool IsPortableCopy(const QString& program_folder, const QString& executable) {
  // Root can write anywhere, so writability alone would put files into /usr/bin.
  return !IsInstalledCopy(QFile::encodeName(program_folder).toStdString(),
                          QFile::encodeName(executable).toStdString()) &&
         IsWritableFolder(program_folder);
}

QString SettingsPathFor(const QString& program_folder, const QString& executable) {
  if (IsPortableCopy(program_folder, executable)) {
    return program_folder + QStringLiteral("/Settings.ini");
  }
  QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  QDir().mkpath(config + QStringLiteral("/korvex"));
  return config + QStringLiteral("/korvex/Settings.ini");
}

QString DefaultSettingsPath() {
  return SettingsPathFor(ProgramFolder(),
                         QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

}  // namespace korvex
