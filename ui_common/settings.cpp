/*
 * Ties members of Settings to sections and keys of an INI file, and works out which folder that
 * file lives in. Row turns a codec type into two plain function pointers, so one array can hold
 * flags, numbers and strings, and reading or writing is a single loop over it. ReadSettings starts
 * from the defaults and lets the rows overwrite them. Both writers load the file again, replace
 * only the rows selected by their writer bits, and store the whole document. A new setting
 * therefore needs a member and a row here whose bits match the moment it is to be saved.
 */
#include "ui_common/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <type_traits>

#include "core/data_folder.h"

namespace korvex {

namespace {

// The shortest text that reads back as the same number.
QString Number(double v) {
  // Numbers are written in the C locale, so the decimal point is a dot in every language: 9.0
  // becomes "9" and 8.25 stays "8.25".
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A missing key becomes an empty string, which fails to parse just as "12abc" does, so callers
// have a single case to handle: no number, leave the member alone.
std::optional<long long> StoredInteger(const std::optional<QString>& stored) {
  bool ok = false;
  const long long n = stored.value_or(QString()).toLongLong(&ok);
  return ok ? std::optional<long long>(n) : std::nullopt;
}

// The member a row reads and writes, by its path from Settings.
template <auto... Path>
auto& Member(Settings& s) {
  return (s.*....*Path);
}
// The const overload lets the Write functions share the same paths while they hold only a const
// Settings.
template <auto... Path>
const auto& Member(const Settings& s) {
  return (s.*....*Path);
}

// How a value is stored, one codec per kind of member.

// "1" or "0"; reads "True", "False" and any number too.
template <auto... Path>
struct Flag {
  static void Read(Settings& s, const std::optional<QString>& stored) {
    bool& m = Member<Path...>(s);
    // The current value goes in as the fallback, which at start-up is the default from the
    // member's initialiser.
    m = ParseIniBool(stored.value_or(QString()), m);
  }
  static QString Write(const Settings& s) {
    return Member<Path...>(s) ? QStringLiteral("1") : QStringLiteral("0");
  }
};

// "1" or "0"; any whole number other than 0 reads as on.
template <auto... Path>
struct Switch {
  static void Read(Settings& s, const std::optional<QString>& stored) {
    // Text that is not a whole number, such as "True", leaves the member unchanged here, unlike in
    // Flag.
    if (const auto n = StoredInteger(stored)) Member<Path...>(s) = *n != 0;
  }
  static QString Write(const Settings& s) {
    return Member<Path...>(s) ? QStringLiteral("1") : QStringLiteral("0");
  }
};

// Whole numbers in signed decimal, whatever the member's width. The system colour 0x80000005 sits
// in a qint32, so it is written as -2147483643.
template <auto... Path>
struct Integer {
  static void Read(Settings& s, const std::optional<QString>& stored) {
    auto& m = Member<Path...>(s);
    // The cast takes the member's own type and keeps its low bits, so a colour stored unsigned as
    // 2147483653 gives the same qint32 as -2147483643.
    if (const auto n = StoredInteger(stored))
      m = static_cast<std::remove_reference_t<decltype(m)>>(*n);
  }
  static QString Write(const Settings& s) { return QString::number(Member<Path...>(s)); }
};

// Fractional numbers, parsed in the C locale to match Number: "8.25" is read, while "8,25" fails
// and leaves the member as it was.
template <auto... Path>
struct Real {
  static void Read(Settings& s, const std::optional<QString>& stored) {
    bool ok = false;
    const double n = stored.value_or(QString()).toDouble(&ok);
    if (ok) Member<Path...>(s) = n;
  }
  static QString Write(const Settings& s) { return Number(Member<Path...>(s)); }
};

// Stored as it stands, an empty value included.
template <auto... Path>
struct Text {
  static void Read(Settings& s, const std::optional<QString>& stored) {
    // Only a missing key keeps the default; a key with nothing after it clears the string.
    if (stored) Member<Path...>(s) = *stored;
  }
  static QString Write(const Settings& s) { return Member<Path...>(s); }
};

// The same for the decompiler's standard strings.
template <auto... Path>
struct StdText {
  static void Read(Settings& s, const std::optional<QString>& stored) {
    if (stored) Member<Path...>(s) = stored->toStdString();
  }
  static QString Write(const Settings& s) { return QString::fromStdString(Member<Path...>(s)); }
};

// 0 to 2; anything else reads as Normal.
struct Mode {
  static void Read(Settings& s, const std::optional<QString>& stored) {
    if (const auto n = StoredInteger(stored))
      s.decompile.mode = DecompileModeFromSetting(static_cast<int>(*n));
  }
  static QString Write(const Settings& s) {
    return QString::number(static_cast<int>(s.decompile.mode));
  }
};

// The braces fill SettingKey by position, so their order must follow its fields. Taking the
// addresses of Read and Write here is what instantiates the codec for that member.
template <class Codec>
constexpr SettingKey Row(const char* section, const char* key, unsigned writers) {
  return {section, key, writers, &Codec::Read, &Codec::Write};
}

using S = Settings;
using D = DecompileOptions;
constexpr char kOptions[] = "Options";
constexpr char kFormat[] = "Format";
constexpr unsigned kExit = kWrittenAtExit;

// Sections and keys as users' files hold them; a fresh file gets them in this order.
const SettingKey kKeys[] = {
    Row<Flag<&S::always_on_top>>(kOptions, "AlwaysOnTop", kExit),
    Row<Flag<&S::minimize_to_tray>>(kOptions, "MinimizeToSystemTray", kExit),
    Row<Flag<&S::remember_size>>(kOptions, "RememberSize", kExit),
    Row<Integer<&S::window_state>>(kOptions, "WindowState", kWrittenWithWindowState),
    Row<Real<&S::window_height>>(kOptions, "WindowHeight", kWrittenWithWindowSize),
    Row<Real<&S::window_width>>(kOptions, "WindowWidth", kWrittenWithWindowSize),
    Row<Flag<&S::discard_changes>>(kOptions, "IgnoreChanges", kExit),
    Row<Flag<&S::line_numbers>>(kOptions, "LineNumbers", kExit),
    Row<Flag<&S::menu_bar>>(kOptions, "MenuBar", kExit),
    Row<Flag<&S::status_bar>>(kOptions, "StatusBar", kExit),
    Row<Flag<&S::sidebar>>(kOptions, "Sidebar", kExit),
    Row<Flag<&S::sidebar_right>>(kOptions, "SidebarAlignment", kExit),
    Row<Flag<&S::show_notes>>(kOptions, "ShowNotes", kExit),
    Row<Flag<&S::show_recent_files>>(kOptions, "ShowRecentFiles", kExit),
    Row<Flag<&S::calc_decimal>>(kOptions, "CalcMode", kExit),
    Row<Flag<&S::inline_help>>(kOptions, "InlineHelp", kExit),
    Row<Flag<&S::live_check>>(kOptions, "LiveCheck", kExit),
    Row<Flag<&S::auto_update_check>>(kOptions, "AutoUpdateCheck", kExit),
    Row<Flag<&S::no_log>>(kOptions, "NoLog", kExit),
    Row<Text<&S::emulator_path>>(kOptions, "EmulatorPath", kExit | kWrittenByEmulatorChoice),
    Row<Mode>(kOptions, "DecompileMode", kWrittenByDecompileOptions),
    Row<Switch<&S::decompile, &D::comments>>(kOptions, "Comments", kWrittenByDecompileOptions),
    Row<Switch<&S::decompile, &D::refactoring>>(
        kOptions, "Refactoring", kWrittenByDecompileOptions | kWrittenByRefactorToggle),
    Row<StdText<&S::decompile, &D::comment_chars>>(kOptions, "CommentChar",
                                                   kWrittenByDecompileOptions),
    Row<StdText<&S::decompile, &D::dynamic_offset>>(kOptions, "RefactorDynamic",
                                                    kWrittenByDecompileOptions),
    Row<Integer<&S::auto_save>>(kOptions, "AutoSave", kWrittenByAutoSave),
    Row<Integer<&S::save_interval>>(kOptions, "SaveInterval", kWrittenByAutoSave),
    Row<Integer<&S::background_color>>(kFormat, "BackgroundColor", kExit),
    Row<Integer<&S::foreground_color>>(kFormat, "ForegroundColor", kExit),
    Row<Text<&S::font_name>>(kFormat, "FontName", kExit),
    Row<Switch<&S::font_bold>>(kFormat, "FontBold", kExit),
    Row<Switch<&S::font_italic>>(kFormat, "FontItalic", kExit),
    Row<Real<&S::font_size>>(kFormat, "FontSize", kExit),
};

// An empty optional removes the key, which is different from storing an empty string.
void Put(IniDocument& doc, const SettingKey& k, const std::optional<QString>& value) {
  doc.SetValue(QString::fromLatin1(k.section), QString::fromLatin1(k.key), value);
}

}  // namespace

// The span points into the static table, so it stays valid for the whole run.
std::span<const SettingKey> SettingKeys() {
  return kKeys;
}

Settings ReadSettings(const IniFile& file) {
  // One read of the file, then lookups in memory.
  const IniDocument doc = file.Load();
  // The defaults must be in place before the loop, because a row with no usable stored value
  // writes nothing.
  Settings s;
  for (const SettingKey& k : kKeys)
    k.read(s, doc.Value(QString::fromLatin1(k.section), QString::fromLatin1(k.key)));
  return s;
}

bool WriteSettings(IniFile& file, const Settings& s, unsigned writers) {
  IniDocument doc = file.Load();
  for (const SettingKey& k : kKeys) {
    // One shared bit is enough. Refactoring carries 8 and 16, so a call with
    // kWrittenByRefactorToggle (16) writes it, while Comments carries only 8 and is passed over.
    if (k.writers & writers) Put(doc, k, k.write(s));
  }
  return file.Store(doc);
}

bool WriteExitSettings(IniFile& file, const Settings& s, bool window_minimized) {
  IniDocument doc = file.Load();
  for (const SettingKey& k : kKeys) {
    // Window rows are tested first because they carry their own bits instead of kWrittenAtExit,
    // and they have three outcomes: removed, written, or left as stored.
    if (k.writers & (kWrittenWithWindowState | kWrittenWithWindowSize)) {
      if (!s.remember_size) {
        Put(doc, k, std::nullopt);
      } else if (!(window_minimized && (k.writers & kWrittenWithWindowSize))) {
        // A minimized window skips only the height and width, so the file keeps the earlier size;
        // WindowState is still written.
        Put(doc, k, k.write(s));
      }
    } else if (k.writers & kWrittenAtExit) {
      Put(doc, k, k.write(s));
    }
  }
  return file.Store(doc);
}

QString ProgramFolder() {
  return QCoreApplication::applicationDirPath();
}

// The path crosses into the std::string interface of DataFolder in the file system's encoding and
// is decoded the same way, so names outside ASCII survive the round trip.
QString DataFolderPath() {
  return QFile::decodeName(
      QByteArray::fromStdString(DataFolder(QFile::encodeName(ProgramFolder()).toStdString())));
}

bool IsWritableFolder(const QString& folder) {
  // Creating a real file tests what permission bits alone may not show, such as a read-only mount.
  // Qt replaces the XXXXXX with a unique part, and the destructor deletes the file again.
  QTemporaryFile probe(folder + QStringLiteral("/.korvex-write-test-XXXXXX"));
  return probe.open();
}

// The installed-copy test comes first, so the && keeps the probe file from being created in a
// system folder.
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
  // Falls back to the usual folder under the home directory when Qt reports no location.
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  // The folder is made here because opening a file does not create its parents; asking for the
  // path therefore has a side effect on disk.
  QDir().mkpath(config + QStringLiteral("/korvex"));
  return config + QStringLiteral("/korvex/Settings.ini");
}

QString DefaultSettingsPath() {
  // Only the file name of the executable is passed, since the folder is already the first
  // argument.
  return SettingsPathFor(ProgramFolder(),
                         QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

}  // namespace korvex
