/*
 * Turns compile results into the state a window displays. TakeResult goes by the log setting, the
 * batch flag and the labels: it fills either the clipboard text or the log and rows, and its
 * return value tells the caller which to present. Whatever changes the rows also resets the
 * selection, which is -1 or a valid row.
 */
#include "tools/compiler_output/compiler_output_model.h"

#include <QFileInfo>
#include <QSaveFile>

#include "core/text_codec.h"
#include "core/windows1252.h"

namespace korvex {

QString FromCp1252(const std::string& bytes) {
  const std::u32string text = DecodeWindows1252(bytes);
  return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

CompilerOutputModel::Outcome CompilerOutputModel::TakeResult(const CompileResult& result,
                                                             const CompileContext& context) {
  // Cleared first, so that text from an earlier compile cannot pass for this one's.
  clipboard_.clear();
  if (!result.success) return Outcome::kNothing;

  if (!context.log_enabled) {
    // The compiler leaves the clipboard text empty for a debug compile; the
    // check here keeps that rule whoever filled the result.
    if (context.debug || result.clipboard_text.empty()) return Outcome::kNothing;
    clipboard_ = QString::fromStdString(result.clipboard_text);
    return Outcome::kClipboard;
  }

  if (result.labels.empty()) {
    expanded_ = false;
  } else {
    if (context.batch) {
      // The heading needs a partner in the offset list or the rows below it would fall out of
      // step; "scripts/a.txt" gives the rows "[a.txt]" and " ".
      labels_ << QLatin1Char('[') + QFileInfo(context.script_path).fileName() + QLatin1Char(']');
      offsets_ << QStringLiteral(" ");
    } else {
      labels_.clear();
      offsets_.clear();
    }
    for (const DynamicLabel& block : result.labels) {
      labels_ << FromCp1252(block.label);
      offsets_ << QString::number(block.offset, 16).toUpper();
    }
    // Row 1 in a batch skips the first heading row.
    selected_ = context.batch ? 1 : 0;
    expanded_ = true;
  }

  const QString log = FromCp1252(result.log);
  if (context.batch && !log_.isEmpty()) {
    // The newest log goes on top: log B after log A gives B, a blank line, then A.
    log_ = log + QStringLiteral("\r\n\r\n") + log_;
  } else {
    log_ = log;
  }
  return Outcome::kShow;
}

void CompilerOutputModel::ClearLists() {
  labels_.clear();
  offsets_.clear();
  selected_ = -1;
}

void CompilerOutputModel::SelectRow(int row) {
  selected_ = (row >= 0 && row < offsets_.size()) ? row : -1;
}

bool CompilerOutputModel::CopyEnabled() const {
  return selected_ >= 0 && IsHexNumber(offsets_[selected_].toStdString());
}

QString CompilerOutputModel::SelectedOffset() const {
  return selected_ >= 0 ? offsets_[selected_] : QString();
}

bool CompilerOutputModel::SaveLog(const QString& path) const {
  // Encoding comes before the file is opened, so a text that cannot be encoded leaves the file
  // alone.
  const std::optional<std::string> bytes =
      EncodeWindows1252((log_ + QStringLiteral("\r\n")).toStdU32String());
  if (!bytes) return false;
  // QSaveFile remembers a failed write and commit() then returns false, so the result of write()
  // needs no check of its own.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes->data(), static_cast<qint64>(bytes->size()));
  return file.commit();
}

}  // namespace korvex
