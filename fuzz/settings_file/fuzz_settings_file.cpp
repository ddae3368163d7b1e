// Settings.ini: any bytes as the file read, written back and read again give the
// same keys and values; the settings read at start-up and written at exit come
// back as they were; and every line the writer does not own (comments, blank
// lines, unknown keys and sections) stays, in its order. Any single-line value
// written reads back as itself.
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "ui_common/ini_file.h"
#include "ui_common/settings.h"

namespace {

using korvex::fuzz::Check;

// A private folder per process, so parallel runs never share the file.
class TempFolder {
 public:
  TempFolder() {
    QByteArray pattern =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/korvex-fuzz-settings-XXXXXX"));
    Check(mkdtemp(pattern.data()) != nullptr);
    folder_ = QFile::decodeName(pattern);
  }
  // Without Qt: this runs at exit, when Qt's own statics may be gone already.
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(folder_).toStdString(), ignored);
  }
  QString File(const char* name) const { return folder_ + u'/' + QLatin1String(name); }

 private:
  QString folder_;
};

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Check(file.write(bytes) == bytes.size());
}

// The file's lines as the reader sees them, without byte-order marks in front.
QStringList LinesOf(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  while (text.startsWith(u'\uFEFF')) text.remove(0, 1);
  QStringList lines = text.split(u'\n');
  for (QString& line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
  }
  return lines;
}

// The section names a file mentions, each once, and the lines before the first
// section; a name repeated in every line would otherwise make each input slow.
QStringList SectionsOf(const QStringList& lines) {
  QSet<QString> seen{QString()};
  QStringList sections{QString()};
  for (const QString& line : lines) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']')) continue;
    const QString name = t.mid(1, t.size() - 2).trimmed();
    if (!seen.contains(name.toLower())) {
      seen.insert(name.toLower());
      sections.push_back(name);
    }
  }
  return sections;
}

void CheckSameEntries(const korvex::IniDocument& a, const korvex::IniDocument& b,
                      const QStringList& sections, const QSet<QString>& skipped_keys) {
  for (const QString& section : sections) {
    QStringList keys_a = a.Keys(section);
    QStringList keys_b = b.Keys(section);
    if (!skipped_keys.isEmpty()) {
      auto owned = [&](const QString& k) { return skipped_keys.contains(k.toLower()); };
      keys_a.removeIf(owned);
      keys_b.removeIf(owned);
    }
    Check(keys_a == keys_b);
    QSet<QString> looked_up;
    for (const QString& key : keys_a) {
      if (looked_up.contains(key.toLower())) continue;
      looked_up.insert(key.toLower());
      Check(a.Value(section, key) == b.Value(section, key));
    }
  }
}

bool Same(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// The keys WriteExitSettings writes or removes.
const QSet<QString>& ExitKeys() {
  static const QSet<QString> keys = [] {
    QSet<QString> k;
    for (const korvex::SettingKey& key : korvex::SettingKeys()) {
      if (key.writers & (korvex::kWrittenAtExit | korvex::kWrittenWithWindowState |
                         korvex::kWrittenWithWindowSize))
        k.insert(QString::fromLatin1(key.key).toLower());
    }
    return k;
  }();
  return keys;
}

void CheckSameSettings(const korvex::Settings& a, const korvex::Settings& b) {
  Check(a.always_on_top == b.always_on_top && a.minimize_to_tray == b.minimize_to_tray &&
        a.remember_size == b.remember_size && a.discard_changes == b.discard_changes &&
        a.line_numbers == b.line_numbers && a.menu_bar == b.menu_bar &&
        a.status_bar == b.status_bar && a.sidebar == b.sidebar &&
        a.sidebar_right == b.sidebar_right && a.show_notes == b.show_notes &&
        a.show_recent_files == b.show_recent_files && a.calc_decimal == b.calc_decimal &&
        a.inline_help == b.inline_help && a.auto_update_check == b.auto_update_check &&
        a.no_log == b.no_log && a.live_check == b.live_check);
  Check(a.emulator_path == b.emulator_path);
  Check(a.decompile.mode == b.decompile.mode && a.decompile.comments == b.decompile.comments &&
        a.decompile.refactoring == b.decompile.refactoring &&
        a.decompile.comment_chars == b.decompile.comment_chars &&
        a.decompile.dynamic_offset == b.decompile.dynamic_offset && a.auto_save == b.auto_save &&
        a.save_interval == b.save_interval);
  Check(a.background_color == b.background_color && a.foreground_color == b.foreground_color);
  Check(a.font_name == b.font_name && a.font_bold == b.font_bold &&
        a.font_italic == b.font_italic && Same(a.font_size, b.font_size));
}

// Every line of `kept` appears in `lines`, in the same order.
bool InOrder(const QStringList& kept, const QStringList& lines) {
  qsizetype at = 0;
  for (const QString& line : kept) {
    while (at < lines.size() && lines[at] != line) ++at;
    if (at == lines.size()) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TempFolder folder;
  const QString path = folder.File("Settings.ini");
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = LinesOf(bytes);
  const QStringList sections = SectionsOf(lines);

  // Read, write unchanged, read: the same entries.
  WriteAll(path, bytes);
  korvex::IniFile file(path);
  const korvex::IniDocument first = file.Load();
  Check(file.Store(first));
  CheckSameEntries(first, file.Load(), sections, {});

  // The settings at start-up, written at exit, read again at the next start.
  WriteAll(path, bytes);
  const korvex::Settings before = korvex::ReadSettings(file);
  const bool minimized = size > 0 && (data[0] & 1);
  Check(korvex::WriteExitSettings(file, before, minimized));
  const korvex::Settings after = korvex::ReadSettings(file);
  CheckSameSettings(before, after);
  if (before.remember_size) {
    Check(before.window_state == after.window_state);
    Check(Same(before.window_height, after.window_height) &&
          Same(before.window_width, after.window_width));
  }
  QFile written(path);
  Check(written.open(QIODevice::ReadOnly));
  const QByteArray exit_bytes = written.readAll();
  CheckSameEntries(first, korvex::IniDocument::Parse(exit_bytes), sections, ExitKeys());
  QStringList kept;
  for (const QString& line : lines) {
    const QString t = line.trimmed();
    const qsizetype eq = t.indexOf(u'=');
    if (eq > 0 && ExitKeys().contains(t.left(eq).trimmed().toLower())) continue;
    kept.push_back(line);
  }
  if (!kept.isEmpty() && kept.back().isEmpty()) kept.removeLast();  // the final line break
  Check(InOrder(kept, LinesOf(exit_bytes)));

  // Each line of the input as a value: written, it reads back as itself.
  korvex::IniDocument doc = first;
  for (qsizetype i = 0; i < lines.size() && i < 8; ++i) {
    const QString section = i % 2 ? QStringLiteral("Options") : QStringLiteral("Fuzz");
    doc.SetValue(section, QStringLiteral("Value"), lines[i]);
    const korvex::IniDocument reread = korvex::IniDocument::Parse(doc.Serialize());
    Check(reread.Value(section, QStringLiteral("value")) == lines[i].left(259));
  }
  return 0;
}
