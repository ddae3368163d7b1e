#include "search_window_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

namespace gapscan {
namespace {

constexpr std::uint64_t kGameCodeOffset = 0xAC;
constexpr std::size_t kGameCodeLength = 4;

std::filesystem::path ToPath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool IsHexDigit(QChar c) {
  return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// A box's text after an edit, if every character is one it takes; hexadecimal
// letters come back upper-case (digits are unaffected).
std::optional<QString> AcceptOnly(const QString& text, int max_digits, bool (*takes)(QChar)) {
  if (text.size() > max_digits || !std::all_of(text.begin(), text.end(), takes)) {
    return std::nullopt;
  }
  return text.toUpper();
}

// Values of boxes that hold only digits; an empty box counts as 0.
std::size_t DecimalValue(const QString& text) {
  return text.toULongLong();
}

// A game code byte shown as a character; bytes that have no visible glyph show as "?".
QChar GameCodeChar(std::uint8_t byte) {
  const bool printable = (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0;
  return printable ? QChar::fromLatin1(static_cast<char>(byte)) : QChar(u'?');
}

}  // namespace

SearchWindowModel::SearchWindowModel(Language language) : language_(language) {}

QString SearchWindowModel::ReadmePath(const QString& program_folder) {
  const QDir folder(program_folder);
  const QString beside = folder.filePath(QStringLiteral("Readme.txt"));
  if (QFileInfo(beside).isFile()) return beside;
  // Installed, it shares share/korvex with Korvex's files, so it has a name of its own.
  const QString installed =
      QDir::cleanPath(folder.filePath(QStringLiteral("../share/korvex/Gapscan-Readme.txt")));
  if (QFileInfo(installed).isFile()) return installed;
  return beside;
}

QString SearchWindowModel::Caption(int number) const {
  const std::string_view text = Text(language_, number);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void SearchWindowModel::BeginOpenRom() {
  search_enabled_ = false;
  find_next_enabled_ = false;
  copy_enabled_ = false;
  rom_path_.clear();
  game_code_.clear();
  results_.clear();
  selected_result_ = -1;
}

std::optional<Message> SearchWindowModel::FinishOpenRom(const QString& path) {
  if (path.isEmpty()) return std::nullopt;

  // The game code is read first: a file that cannot hold one is no ROM to search.
  std::vector<std::uint8_t> code;
  const ReadResult read = ReadFileBytes(ToPath(path), kGameCodeOffset, kGameCodeLength, code);
  if (read.error != ReadError::kNone) return ReadFailure(path, read);
  if (code.size() < kGameCodeLength) {
    return Message{Message::Icon::kError,
                   Caption(text::kFileTooShort).arg(QDir::toNativeSeparators(path))};
  }

  rom_path_ = path;
  game_code_.clear();
  for (std::uint8_t byte : code) game_code_ += GameCodeChar(byte);
  search_enabled_ = true;
  settings_enabled_ = true;
  filler_text_ = kFillerEntries[1];
  return std::nullopt;
}

QString SearchWindowModel::rom_label() const {
  return QStringLiteral("ROM: ") + (game_code_.isEmpty() ? Caption(text::kNone) : game_code_);
}

std::size_t SearchWindowModel::RunLength() const {
  // Twice the needed count: new data is placed with a margin of free space behind it.
  return 2 * DecimalValue(needed_bytes_text_);
}

std::optional<Message> SearchWindowModel::Search() {
  if (!search_enabled_) return std::nullopt;
  if (filler_text_ != kFillerEntries[0] && filler_text_ != kFillerEntries[1]) {
    filler_text_ = kFillerEntries[1];
  }
  const std::uint8_t filler = filler_text_ == kFillerEntries[0] ? 0x00 : 0xFF;
  const std::size_t start = search_from_offset_ ? offset_text_.toULongLong(nullptr, 16) : 0;

  const FileSearchResult result =
      SearchFile(ToPath(rom_path_), filler, RunLength(), start, rom_bytes_);
  // A ROM that cannot be read leaves the list as it was: nothing was searched.
  if (result.error != ReadError::kNone) return ReadFailure(rom_path_, result);

  find_next_enabled_ = false;
  copy_enabled_ = false;
  results_.clear();
  selected_result_ = -1;
  if (!result.offset) {
    return Message{Message::Icon::kWarning, Caption(text::kNotEnoughSpace)};
  }
  last_found_ = *result.offset;
  results_.append(QString::number(last_found_, 16).toUpper());
  selected_result_ = 0;
  find_next_enabled_ = true;
  copy_enabled_ = true;
  return std::nullopt;
}

std::uint8_t SearchWindowModel::FillerForFindNext() {
  // The box may hold a typed value; one or two hexadecimal digits are taken as
  // that byte, anything else (an empty box) falls back to "FF" like Search does.
  bool ok = false;
  const uint value = filler_text_.toUInt(&ok, 16);
  if (ok && !filler_text_.isEmpty() && filler_text_.size() <= 2)
    return static_cast<std::uint8_t>(value);
  filler_text_ = kFillerEntries[1];
  return 0xFF;
}

std::optional<Message> SearchWindowModel::FindNext() {
  if (!find_next_enabled_) return std::nullopt;
  const std::uint8_t filler = FillerForFindNext();
  const std::size_t start = last_found_ + std::max<std::size_t>(1, DecimalValue(interval_text_));

  const FileSearchResult result =
      SearchFile(ToPath(rom_path_), filler, RunLength(), start, rom_bytes_);
  if (result.error != ReadError::kNone) return ReadFailure(rom_path_, result);
  if (!result.offset) {
    return Message{Message::Icon::kWarning, Caption(text::kNoMoreRecurrences)};
  }
  last_found_ = *result.offset;
  results_.append(QString::number(last_found_, 16).toUpper());
  selected_result_ = std::min<int>(selected_result_ + 1, static_cast<int>(results_.size()) - 1);
  return std::nullopt;
}

QString SearchWindowModel::CopyText() const {
  if (!copy_enabled_ || selected_result_ < 0 || selected_result_ >= results_.size()) return {};
  return results_.at(selected_result_);
}

void SearchWindowModel::SelectResult(int index) {
  selected_result_ = (index >= 0 && index < results_.size()) ? index : -1;
}

QString SearchWindowModel::SetIntervalText(const QString& text) {
  interval_text_ = DecimalValue(text) < 1 ? QStringLiteral("1") : text;
  return interval_text_;
}

void SearchWindowModel::SetSearchFromOffset(bool from_offset) {
  search_from_offset_ = from_offset;
  if (!from_offset) offset_text_ = QStringLiteral("0");
}

std::optional<QString> SearchWindowModel::AcceptOffsetText(const QString& text) {
  return AcceptOnly(text, kOffsetDigits, IsHexDigit);
}

std::optional<QString> SearchWindowModel::AcceptFillerText(const QString& text) {
  return AcceptOnly(text, 2, IsHexDigit);
}

std::optional<QString> SearchWindowModel::AcceptNeededBytesText(const QString& text) {
  return AcceptOnly(text, kNeededBytesDigits, IsDigit);
}

std::optional<QString> SearchWindowModel::AcceptIntervalText(const QString& text) {
  return AcceptOnly(text, kIntervalDigits, IsDigit);
}

Message SearchWindowModel::ReadFailure(const QString& path, const ReadResult& result) const {
  int number = text::kFileFailed;
  switch (result.error) {
    case ReadError::kNotFound:
      number = text::kFileGone;
      break;
    case ReadError::kNoPermission:
      number = text::kFileNoPermission;
      break;
    case ReadError::kNotAFile:
      number = text::kFileNotAFile;
      break;
    case ReadError::kTooLarge:
      number = text::kFileTooLarge;
      break;
    case ReadError::kNone:
    case ReadError::kFailed:
      break;
  }
  QString text = Caption(number).arg(QDir::toNativeSeparators(path));
  if (number == text::kFileFailed && !result.system_message.empty()) {
    text += QStringLiteral("\n\n") + QString::fromLocal8Bit(result.system_message.c_str());
  }
  return Message{Message::Icon::kError, text};
}

}  // namespace gapscan
