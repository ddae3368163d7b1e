#include "tools/decompile_options/decompile_options_model.h"

#include <array>

namespace korvex {

namespace {

QString Key(std::string_view key) {
  return QString::fromLatin1(key.data(), key.size());
}
const QString& Section() {
  static const QString section = Key(DecompileOptions::kSection);
  return section;
}
QString Flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}

constexpr qint64 kLargeRom = 0x1000000;

}  // namespace

DecompileOptions ReadDecompileOptions(const IniFile& file) {
  const IniDocument doc = file.Load();
  auto number = [&](std::string_view key, int fallback) {
    bool ok = false;
    const int n = doc.Value(Section(), Key(key)).value_or(QString()).trimmed().toInt(&ok);
    return ok ? n : fallback;
  };
  DecompileOptions options;
  options.mode = DecompileModeFromSetting(number(DecompileOptions::kModeKey, 1));
  options.comments = number(DecompileOptions::kCommentsKey, 1) != 0;
  options.refactoring = number(DecompileOptions::kRefactoringKey, 0) != 0;
  options.comment_chars = doc.Value(Section(), Key(DecompileOptions::kCommentCharKey))
                              .value_or(QStringLiteral("'"))
                              .toStdString();
  options.dynamic_offset = doc.Value(Section(), Key(DecompileOptions::kRefactorDynamicKey))
                               .value_or(QString())
                               .toStdString();
  return options;
}

bool WriteDecompileOptions(IniFile& file, const DecompileOptions& options) {
  // One read and one write of the file for all five keys.
  IniDocument doc = file.Load();
  doc.SetValue(Section(), Key(DecompileOptions::kModeKey),
               QString::number(static_cast<int>(options.mode)));
  doc.SetValue(Section(), Key(DecompileOptions::kCommentsKey), Flag(options.comments));
  doc.SetValue(Section(), Key(DecompileOptions::kRefactoringKey), Flag(options.refactoring));
  doc.SetValue(Section(), Key(DecompileOptions::kCommentCharKey),
               QString::fromStdString(options.comment_chars));
  doc.SetValue(Section(), Key(DecompileOptions::kRefactorDynamicKey),
               QString::fromStdString(options.dynamic_offset));
  return file.Store(doc);
}

bool ToggleRefactoring(IniFile& file, DecompileOptions& options) {
  options.refactoring = !options.refactoring;
  return file.Write(Section(), Key(DecompileOptions::kRefactoringKey), Flag(options.refactoring));
}

const QString& DecompileOptionsModel::CommentCaption(int choice) {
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
  offset_limit_ = rom_size > kLargeRom ? 7 : 6;
  SetOffset(offset_);
}

const QString& DecompileOptionsModel::SetOffset(const QString& typed) {
  QString digits;
  for (QChar c : typed) {
    const QChar upper = c.toUpper();
    if ((upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'F')) digits += upper;
  }
  offset_ = digits.left(offset_limit_);
  return offset_;
}

}  // namespace korvex
