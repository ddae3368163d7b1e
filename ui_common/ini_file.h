#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The classic INI layout, edited in place: every line the program does not
// change (comments, blank lines, unknown keys and sections) is kept as it was.
// Section and key names compare without regard to case.
namespace korvex {

// "True" or a non-zero number is on, "False" or "0" off, anything else the fallback.
bool ParseIniBool(const QString& value, bool fallback);

class IniDocument {
 public:
  static IniDocument Parse(const QByteArray& bytes);
  QByteArray Serialize() const;

  // Values are read up to 259 characters.
  std::optional<QString> Value(const QString& section, const QString& key) const;
  // Removes the key, then adds it as the last line of its section (creating
  // the section at the end of the file when it is new). No value removes it,
  // and so does a value holding a line break, which one line cannot hold.
  void SetValue(const QString& section, const QString& key, const std::optional<QString>& value);
  void EmptySection(const QString& section);
  QStringList Keys(const QString& section) const;

 private:
  struct Line {
    QString text;
    QString section;  // the section the line belongs to (lower-case)
    QString key;      // lower-case key, empty for other lines
  };
  void Reindex();

  QList<Line> lines_;
  bool ends_with_newline_ = true;
};

// The file operations: each reads the file, and each write writes it whole,
// replacing it atomically and making a read-only file writable first.
class IniFile {
 public:
  explicit IniFile(QString path) : path_(std::move(path)) {}
  const QString& Path() const { return path_; }

  QString Read(const QString& section, const QString& key, const QString& fallback) const;
  // Missing, empty or not a number: the fallback.
  long long ReadNumber(const QString& section, const QString& key, long long fallback) const;
  double ReadReal(const QString& section, const QString& key, double fallback) const;
  // "1", a non-zero number or "True" is on; "0" or "False" is off; else fallback.
  bool ReadBool(const QString& section, const QString& key, bool fallback) const;

  bool Write(const QString& section, const QString& key, const std::optional<QString>& value);
  bool WriteBool(const QString& section, const QString& key, bool value);
  bool EmptySection(const QString& section);
  QStringList Keys(const QString& section) const;

  IniDocument Load() const;
  bool Store(const IniDocument& doc);

 private:
  QString path_;
};

}  // namespace korvex
