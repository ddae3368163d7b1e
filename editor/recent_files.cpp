/*
 * Stores the recently loaded scripts in two sections of the settings file, where one key joins a
 * name to its folder. No list is kept in memory: a change loads the document, edits it and stores
 * it back. NoteLoaded sets a single pair while there is room and has WriteAll rewrite both
 * sections once the list is full.
 */
#include "editor/recent_files.h"

#include <QFileInfo>

#include "ui_common/file_kind.h"

namespace korvex {

namespace {
const QString kList = QStringLiteral("MRUList");
const QString kPath = QStringLiteral("MRUPath");
}  // namespace

QList<RecentEntry> RecentFiles::Entries() const {
  const IniDocument doc = file_.Load();
  QList<RecentEntry> entries;
  for (const QString& key : doc.Keys(kList)) {
    entries.push_back({key, doc.Value(kList, key).value_or(QString()),
                       doc.Value(kPath, key).value_or(QString())});
  }
  return entries;
}

void RecentFiles::NoteLoaded(const QString& loaded_path) {
  // Relative to the folder the program happened to start in, a path would
  // name another file, or none, at the next start.
  const QString path = QFileInfo(loaded_path).absoluteFilePath();
  // The settings file has one line per value: such a name is not remembered.
  if (path.contains(u'\n')) return;
  const QString name = FileNameOf(path);
  const QString folder = FolderOf(path);
  QList<RecentEntry> entries = Entries();
  for (const RecentEntry& e : entries) {
    // A listed file causes no write at all; name and folder must both match exactly.
    if (e.name == name && e.folder == folder) return;
  }
  if (entries.size() >= kMaxEntries) {
    // Ten entries are cut to nine before the new one goes in front. Its empty key does no harm,
    // since WriteAll numbers the entries itself.
    entries.resize(kMaxEntries - 1);
    entries.prepend({{}, name, folder});
    WriteAll(entries);
    return;
  }
  IniDocument doc = file_.Load();
  const QString key = QString::number(entries.size() + 1);
  doc.SetValue(kList, key, name);
  doc.SetValue(kPath, key, folder);
  file_.Store(doc);
}

void RecentFiles::Rename(const QString& old_path, const QString& new_path) {
  IniDocument doc = file_.Load();
  for (const RecentEntry& e : Entries()) {
    // old_path matches only in the absolute form that NoteLoaded stores. Without a match nothing
    // is written.
    if (e.Path() == old_path) {
      if (new_path.contains(u'\n')) {
        doc.SetValue(kList, e.key, std::nullopt);
        doc.SetValue(kPath, e.key, std::nullopt);
        file_.Store(doc);
        return;
      }
      doc.SetValue(kList, e.key, FileNameOf(new_path));
      doc.SetValue(kPath, e.key, FolderOf(new_path));
      file_.Store(doc);
      return;
    }
  }
}

void RecentFiles::Clear() {
  IniDocument doc = file_.Load();
  doc.EmptySection(kList);
  doc.EmptySection(kPath);
  file_.Store(doc);
}

void RecentFiles::WriteAll(const QList<RecentEntry>& entries) {
  IniDocument doc = file_.Load();
  // Emptying both sections first keeps old keys beyond the new count from staying behind.
  doc.EmptySection(kList);
  doc.EmptySection(kPath);
  for (int i = 0; i < entries.size(); ++i) {
    doc.SetValue(kList, QString::number(i + 1), entries[i].name);
    doc.SetValue(kPath, QString::number(i + 1), entries[i].folder);
  }
  file_.Store(doc);
}

QString RecentFiles::MenuCaption(const QString& name) {
  QString caption = name;
  // Qt menus take a single "&" as the mark of a shortcut letter, so "R&D.txt" must become
  // "R&&D.txt".
  return caption.replace(u'&', QStringLiteral("&&"));
}

}  // namespace korvex
