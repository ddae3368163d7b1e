#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "ui_common/ini_file.h"

// The Script Templates window's behaviour: the current folder, its template
// files ("*.ivt", sorted by name), the selection and its preview.
namespace korvex {

class ScriptTemplatesModel {
 public:
  static constexpr int kPreviewLength = 255;

  explicit ScriptTemplatesModel(QString program_folder)
      : program_folder_(std::move(program_folder)) {}

  // Opening: the folder stored in [Templates] LastPath (default the program
  // folder) when it exists, else the current folder; then the list is filled.
  void Open(const IniFile& settings);
  // Closing: the current folder goes to [Templates] LastPath.
  bool Close(IniFile& settings) const;

  const QString& Folder() const { return folder_; }
  // A chosen folder becomes the current one; the list is filled again.
  void SetFolder(const QString& folder);
  // Empties the list and the preview and reads the folder again; the first
  // template is selected.
  void Fill();

  const QStringList& Templates() const { return templates_; }
  bool InsertEnabled() const { return !templates_.isEmpty(); }
  int Selected() const { return selected_; }
  void Select(int index);
  // The selected template's first 255 characters; empty when it cannot be read.
  QString Preview() const;
  // The whole selected template as the text box holds text (blocks separated
  // by U+2029); nullopt when nothing is selected or the file cannot be read.
  std::optional<QString> SelectedText() const;

 private:
  std::optional<QByteArray> ReadSelected() const;

  QString program_folder_;
  QString folder_;
  QStringList templates_;
  int selected_ = -1;
};

}  // namespace korvex
