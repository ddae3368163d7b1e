/*
 * Reads and changes INI settings while keeping the text of the lines it does not touch, comments
 * and blank lines included. IniDocument holds the file as a list of lines, each tagged with its
 * section and key in lower case, so lookups ignore case. IniFile keeps no parsed copy between
 * calls: a read loads the whole file, and a write loads it, makes one change and stores it again.
 */
#include "ui_common/ini_file.h"

#include <QFile>
#include <QSaveFile>

namespace korvex {

namespace {

// In UTF-16 units. Value cuts a longer value when reading; SetValue writes it whole.
constexpr int kMaxValueLength = 259;

// "[Name]" gives the lower-case name; anything else nothing.
std::optional<QString> SectionName(const QString& line) {
  const QString t = line.trimmed();
  if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
    return t.mid(1, t.size() - 2).trimmed().toLower();
  return std::nullopt;
}

QString KeyOf(const QString& line) {
  const QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) return {};
  const qsizetype eq = t.indexOf(u'=');
  // Covers both a line without "=" (-1) and one that starts with it (0); neither has a key.
  if (eq <= 0) return {};
  return t.left(eq).trimmed().toLower();
}

// The reader trims a value and strips one pair of enclosing quotes; a value it
// would change that way goes out in quotes, so it reads back as itself.
QString WrittenValue(const QString& value) {
  const bool enclosed = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
  if (enclosed || value != value.trimmed()) return u'"' + value + u'"';
  return value;
}

}  // namespace

IniDocument IniDocument::Parse(const QByteArray& bytes) {
  IniDocument doc;
  QString text = QString::fromUtf8(bytes);
  // fromUtf8 drops one byte-order mark; a file that a tool saved twice with one
  // can carry more, and the one left would hide the first section header.
  qsizetype marks = 0;
  while (marks < text.size() && text[marks] == u'\uFEFF') ++marks;
  text.remove(0, marks);
  QStringList raw = text.split(u'\n');
  // Splitting "a\n" gives "a" and an empty piece, which would turn into an extra blank line and is
  // removed. An empty file ends up with no lines.
  doc.ends_with_newline_ = text.isEmpty() || text.endsWith(u'\n');
  if (doc.ends_with_newline_ && !raw.isEmpty()) raw.removeLast();
  for (QString& line : raw) {
    if (line.endsWith(u'\r')) line.chop(1);
    doc.lines_.push_back({line, {}, {}});
  }
  doc.Reindex();
  return doc;
}

// A section runs from its header to the next one. Lines above the first header have an empty
// section, and headers have an empty key.
void IniDocument::Reindex() {
  QString section;
  for (Line& line : lines_) {
    if (auto name = SectionName(line.text)) {
      section = *name;
      line.section = section;
      line.key.clear();
    } else {
      line.section = section;
      line.key = KeyOf(line.text);
    }
  }
}

QByteArray IniDocument::Serialize() const {
  QString out;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    out += lines_[i].text;
    // Lines are written with CRLF whatever the file had before; the last one gets a break only if
    // the flag asks for it.
    if (i + 1 < lines_.size() || ends_with_newline_) out += u"\r\n";
  }
  return out.toUtf8();
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  const QString s = section.toLower();
  const QString k = key.toLower();
  // If a key occurs more than once, the first one counts.
  for (const Line& line : lines_) {
    if (line.section == s && line.key == k) {
      const QString t = line.text.trimmed();
      // Split at the first "=", so "a=b=c" gives "b=c".
      QString value = t.mid(t.indexOf(u'=') + 1).trimmed();
      if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
      return value.left(kMaxValueLength);
    }
  }
  return std::nullopt;
}

void IniDocument::SetValue(const QString& section, const QString& key,
                           const std::optional<QString>& value) {
  const QString s = section.toLower();
  const QString k = key.toLower();
  // Takes out every duplicate, so the new entry will be the only one. With no value given, this
  // removal is the whole job.
  lines_.removeIf([&](const Line& l) { return l.section == s && l.key == k; });
  // A line break would end the line early and make the rest lines of their own
  // (a section, another key): such a value is not stored at all.
  if (!value || value->contains(u'\n')) return;
  Line entry{key + u'=' + WrittenValue(*value), s, k};
  // After the section's last non-blank line, so blank lines before the next
  // section stay where they are.
  qsizetype header = -1;
  qsizetype last = -1;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    if (lines_[i].section != s) continue;
    if (header < 0) header = i;
    if (!lines_[i].text.trimmed().isEmpty()) last = i;
  }
  ends_with_newline_ = true;
  if (header < 0) {
    lines_.push_back({u'[' + section + u']', s, {}});
    lines_.push_back(entry);
    return;
  }
  // With "[A]", "x=1", a blank line and "[B]", the last filled line of A is 1, so the entry goes
  // in at 2, above the blank line.
  lines_.insert(last + 1, entry);
}

void IniDocument::EmptySection(const QString& section) {
  const QString s = section.toLower();
  // The header, comments and blank lines have no key and stay.
  lines_.removeIf([&](const Line& l) { return l.section == s && !l.key.isEmpty(); });
}

QStringList IniDocument::Keys(const QString& section) const {
  const QString s = section.toLower();
  QStringList keys;
  for (const Line& line : lines_) {
    if (line.section == s && !line.key.isEmpty()) {
      const QString t = line.text.trimmed();
      // Taken from the line itself, because the stored key is lower case and callers get the
      // spelling in the file.
      keys.push_back(t.left(t.indexOf(u'=')).trimmed());
    }
  }
  return keys;
}

IniDocument IniFile::Load() const {
  QFile file(path_);
  // A file that is missing or cannot be opened reads as an empty document, so lookups give their
  // fallbacks.
  if (!file.open(QIODevice::ReadOnly)) return IniDocument::Parse({});
  return IniDocument::Parse(file.readAll());
}

bool IniFile::Store(const IniDocument& doc) {
  QFile existing(path_);
  // A read-only settings file is made writable before it is replaced.
  if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner)) {
    existing.setPermissions(existing.permissions() | QFileDevice::WriteOwner |
                            QFileDevice::WriteUser);
  }
  // QSaveFile writes to a temporary file and replaces the old one only in commit, so a failed
  // write leaves the old settings in place.
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(doc.Serialize());
  return file.commit();
}

QString IniFile::Read(const QString& section, const QString& key, const QString& fallback) const {
  return Load().Value(section, key).value_or(fallback);
}

long long IniFile::ReadNumber(const QString& section, const QString& key,
                              long long fallback) const {
  bool ok = false;
  // A missing key gives an empty string, which is no number, so it leads to the fallback just as
  // unreadable text does.
  const long long n = Read(section, key, {}).toLongLong(&ok);
  return ok ? n : fallback;
}

double IniFile::ReadReal(const QString& section, const QString& key, double fallback) const {
  bool ok = false;
  const double n = Read(section, key, {}).toDouble(&ok);
  return ok ? n : fallback;
}

bool ParseIniBool(const QString& value, bool fallback) {
  if (value.compare(u"True", Qt::CaseInsensitive) == 0) return true;
  if (value.compare(u"False", Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  // Any number other than 0 is true, so "-1" and "0.5" both are; text that is no number gives the
  // fallback.
  const double n = value.toDouble(&ok);
  return ok ? n != 0 : fallback;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool fallback) const {
  return ParseIniBool(Read(section, key, {}), fallback);
}

bool IniFile::Write(const QString& section, const QString& key,
                    const std::optional<QString>& value) {
  // The file is loaded right before the change, so settings written since an earlier call are
  // kept.
  IniDocument doc = Load();
  doc.SetValue(section, key, value);
  return Store(doc);
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  return Write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::EmptySection(const QString& section) {
  IniDocument doc = Load();
  doc.EmptySection(section);
  return Store(doc);
}

QStringList IniFile::Keys(const QString& section) const {
  return Load().Keys(section);
}

}  // namespace korvex
