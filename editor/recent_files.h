#pragma once

#include <QList>
#include <QString>

#include "ui_common/ini_file.h"

// The ten script files loaded last, kept in Settings.ini: section MRUList holds
// the names and MRUPath the folders (with their final separator) under the
// keys "1" to "10".
namespace korvex {

struct RecentEntry {
  QString key;
  QString name;
  QString folder;
  QString Path() const { return folder + name; }
};

class RecentFiles {
 public:
  static constexpr int kMaxEntries = 10;

  explicit RecentFiles(IniFile& file) : file_(file) {}

  // In the order of the MRUList keys in the file.
  QList<RecentEntry> Entries() const;
  // After a successful load: a file already listed stays where it is; else it is
  // appended, or with ten entries it goes first and the tenth is dropped.
  void NoteLoaded(const QString& path);
  // Save As: the entry of the old path now names the new file.
  void Rename(const QString& old_path, const QString& new_path);
  void Clear();

  // A menu caption that shows every "&" as written.
  static QString MenuCaption(const QString& name);

 private:
  void WriteAll(const QList<RecentEntry>& entries);
  IniFile& file_;
};

}  // namespace korvex
