#include "tools/script_templates/script_templates_model.h"

#include <QDir>
#include <QFile>

#include "ui_common/file_kind.h"
#include "ui_common/script_codec.h"

namespace korvex {

namespace {
const QString kSection = QStringLiteral("Templates");
const QString kKey = QStringLiteral("LastPath");
}  // namespace

void ScriptTemplatesModel::Open(const IniFile& settings) {
  const QString stored = settings.Read(kSection, kKey, program_folder_);
  folder_ = !stored.isEmpty() && QDir(stored).exists() ? stored : QDir::currentPath();
  Fill();
}

bool ScriptTemplatesModel::Close(IniFile& settings) const {
  return settings.Write(kSection, kKey, folder_);
}

void ScriptTemplatesModel::SetFolder(const QString& folder) {
  folder_ = folder;
  Fill();
}

void ScriptTemplatesModel::Fill() {
  templates_.clear();
  selected_ = -1;
  const QDir dir(folder_);
  const QStringList files =
      dir.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : files) {
    if (FileKind(name) == QStringLiteral("ivt")) templates_ << name;
  }
  if (!templates_.isEmpty()) selected_ = 0;
}

void ScriptTemplatesModel::Select(int index) {
  selected_ = (index >= 0 && index < templates_.size()) ? index : -1;
}

std::optional<QByteArray> ScriptTemplatesModel::ReadSelected() const {
  if (selected_ < 0) return std::nullopt;
  QFile file(QDir(folder_).filePath(templates_[selected_]));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QString ScriptTemplatesModel::Preview() const {
  const std::optional<QByteArray> bytes = ReadSelected();
  if (!bytes) return {};
  // Count the file's characters as they stand (CR LF is two), then show the
  // line breaks as the preview box's own.
  QByteArray head = bytes->left(kPreviewLength);
  // A CR LF cut in half is no line break of its own.
  if (head.endsWith('\r') && bytes->size() > head.size() && bytes->at(head.size()) == '\n')
    head.chop(1);
  QString text = DecodeScript(head).text;
  return text.replace(QChar(kBlockSeparator), QLatin1Char('\n'));
}

std::optional<QString> ScriptTemplatesModel::SelectedText() const {
  const std::optional<QByteArray> bytes = ReadSelected();
  if (!bytes) return std::nullopt;
  return DecodeScript(*bytes).text;
}

}  // namespace korvex
