#include "tools/decompile_options/decompile_options_model.h"

#include <array>

#include "ui_common/offset_field.h"
#include "ui_common/settings.h"

namespace korvex {

DecompileOptions ReadDecompileOptions(const IniFile& file) {
  return ReadSettings(file).decompile;
}

bool WriteDecompileOptions(IniFile& file, const DecompileOptions& options) {
  Settings s;
  s.decompile = options;
  return WriteSettings(file, s, kWrittenByDecompileOptions);
}

bool ToggleRefactoring(IniFile& file, DecompileOptions& options) {
  // The caller's options are flipped before the write and stay flipped even if it fails.
  options.refactoring = !options.refactoring;
  Settings s;
  s.decompile = options;
  return WriteSettings(file, s, kWrittenByRefactorToggle);
}

const QString& DecompileOptionsModel::CommentCaption(int choice) {
  // Static, because the caption is returned by reference.
  static const std::array<QString, kCommentChoices> captions = {
      QStringLiteral(" '"), QStringLiteral(" ;"), QStringLiteral(" //")};
  return captions[static_cast<std::size_t>(qBound(0, choice, kCommentChoices - 1))];
}

void DecompileOptionsModel::Load(const IniFile& file) {
  const DecompileOptions options = ReadDecompileOptions(file);
  mode_ = options.mode;
  comments_ = options.comments;
  refactoring_ = options.refactoring;
  // Leading spaces are dropped; an unknown value picks ";".
  const QString chars = QString::fromStdString(options.comment_chars).trimmed();
  // The numbers are CommentCaption's indexes, so a stored choice reads back as itself: " //" is
  // trimmed to "//" and gives 2.
  comment_choice_ = chars == QStringLiteral("'") ? 0 : chars == QStringLiteral("//") ? 2 : 1;
  SetOffset(QString::fromStdString(options.dynamic_offset));
}

DecompileOptions DecompileOptionsModel::Options() const {
  DecompileOptions options;
  options.mode = mode_;
  options.comments = comments_;
  options.refactoring = refactoring_;
  options.comment_chars = CommentCaption(comment_choice_).toStdString();
  options.dynamic_offset = offset_.toStdString();
  return options;
}

DecompileOptions DecompileOptionsModel::Apply(IniFile& file) const {
  const DecompileOptions options = Options();
  WriteDecompileOptions(file, options);
  return options;
}

void DecompileOptionsModel::SetCommentChoice(int choice) {
  comment_choice_ = qBound(0, choice, kCommentChoices - 1);
}

void DecompileOptionsModel::SetRomSize(qint64 rom_size) {
  // The limit has to be set before the offset is cleaned again: going from seven digits to six
  // shortens a longer offset, and raising the limit later does not bring the lost digit back.
  offset_limit_ = OffsetLimitForSize(rom_size);
  SetOffset(offset_);
}

const QString& DecompileOptionsModel::SetOffset(const QString& typed) {
  offset_ = CleanOffsetText(typed, offset_limit_);
  return offset_;
}

}  // namespace korvex
