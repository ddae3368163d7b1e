#pragma once

// What the Gapscan window does, without the window: the settings as the user
// typed them, which controls are enabled, the result list, and the outcome of
// Open ROM, Search, Find next and Copy. The widget only mirrors this state.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "free_space_search.h"
#include "string_table.h"

namespace gapscan {

struct Message {
  enum class Icon { kWarning, kError };
  Icon icon = Icon::kWarning;
  QString text;
};

class SearchWindowModel {
 public:
  static constexpr int kNeededBytesDigits = 6;
  static constexpr int kIntervalDigits = 5;
  static constexpr int kOffsetDigits = 6;
  static inline const QString kFillerEntries[2] = {QStringLiteral("00"), QStringLiteral("FF")};

  explicit SearchWindowModel(Language language = Language::kEnglish);

  Language language() const { return language_; }
  QString Caption(int number) const;

  // Open ROM is split around the file dialog: Begin before it is shown, Finish
  // with the chosen path (empty when the user cancelled).
  void BeginOpenRom();
  std::optional<Message> FinishOpenRom(const QString& path);

  std::optional<Message> Search();
  std::optional<Message> FindNext();
  // The text Copy puts on the clipboard; empty when there is nothing to copy.
  QString CopyText() const;

  // Settings, as the controls hold them.
  QString filler_text() const { return filler_text_; }
  void SetFillerText(const QString& text) { filler_text_ = text; }
  QString needed_bytes_text() const { return needed_bytes_text_; }
  void SetNeededBytesText(const QString& text) { needed_bytes_text_ = text; }
  QString interval_text() const { return interval_text_; }
  // Stores the interval and returns what the box must show: "1" once it drops below 1.
  QString SetIntervalText(const QString& text);
  bool search_from_offset() const { return search_from_offset_; }
  void SetSearchFromOffset(bool from_offset);
  QString offset_text() const { return offset_text_; }
  void SetOffsetText(const QString& text) { offset_text_ = text; }

  // Input rules of the boxes: the text a box may take after an edit, or
  // nothing when the edit is refused. Hexadecimal letters come back upper-case.
  // Readme.txt in the program's folder, else Gapscan-Readme.txt in
  // ../share/korvex beside it (an installed copy); the program folder's path when neither has it, so that a
  // missing file is reported where a portable copy keeps it.
  static QString ReadmePath(const QString& program_folder);

  static std::optional<QString> AcceptOffsetText(const QString& text);
  static std::optional<QString> AcceptNeededBytesText(const QString& text);
  static std::optional<QString> AcceptIntervalText(const QString& text);
  static std::optional<QString> AcceptFillerText(const QString& text);

  // State of the controls.
  bool search_enabled() const { return search_enabled_; }
  bool find_next_enabled() const { return find_next_enabled_; }
  bool copy_enabled() const { return copy_enabled_; }
  bool settings_enabled() const { return settings_enabled_; }
  bool offset_enabled() const { return search_from_offset_; }

  QString rom_path() const { return rom_path_; }
  QString rom_label() const;
  const QStringList& results() const { return results_; }
  int selected_result() const { return selected_result_; }
  void SelectResult(int index);

 private:
  Message ReadFailure(const QString& path, const ReadResult& result) const;
  std::uint8_t FillerForFindNext();
  std::size_t RunLength() const;

  Language language_;
  QString rom_path_;
  QString game_code_;  // empty while no ROM is open

  QString filler_text_ = kFillerEntries[1];
  QString needed_bytes_text_ = QStringLiteral("64");
  QString interval_text_ = QStringLiteral("1");
  bool search_from_offset_ = false;
  QString offset_text_ = QStringLiteral("0");

  bool search_enabled_ = false;
  bool find_next_enabled_ = false;
  bool copy_enabled_ = false;
  bool settings_enabled_ = false;

  std::vector<std::uint8_t> rom_bytes_;  // kept between searches, see ReadWholeFile
  QStringList results_;
  int selected_result_ = -1;
  std::size_t last_found_ = 0;
};

}  // namespace gapscan
