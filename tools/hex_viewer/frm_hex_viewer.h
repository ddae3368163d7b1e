#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/hex_view.h"
#include "ui_common/ini_file.h"
#include "ui_common/offset_field.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTimer;

// frmHexViewer: 96 bytes of the active document's ROM with their offsets and
// characters, the byte under the caret, and a watch on the file that redraws
// when the shown bytes change. The arithmetic and the text are hex_view's.
namespace korvex {

class FrmHexViewer : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWatchMilliseconds = 800;

  // rom_path gives the active document's LoadedFile, asked afresh each time.
  FrmHexViewer(const QString& settings_path, std::function<QString()> rom_path, QWidget* owner);
  // Open at the program's end: the filter is kept as on closing.
  ~FrmHexViewer() override;

  // Opens (or brings forward) at an offset: the document's offset box text,
  // "000000" when that is empty.
  void Open(const QString& offset_text);
  // Ctrl+Shift+H: the offset goes into the box, the window opens, Go runs.
  void OpenAt(std::uint32_t offset);
  // The active document or its current slot changed.
  void DocumentActivated(const QString& loaded_file);

  // For tests and the wiring: the controls by role.
  OffsetField* txtOffset() const { return txt_offset_; }
  QPlainTextEdit* txtHex() const { return txt_hex_; }
  QLineEdit* txtStatus() const { return txt_status_; }
  QScrollBar* scrOffset() const { return scr_offset_; }
  QCheckBox* chkFilter() const { return chk_filter_; }
  QPushButton* cmdGo() const { return cmd_go_; }
  QPushButton* StepButton(int index) const { return cmd_steps_[index]; }  // <<, <, >, >>
  std::uint32_t ViewOffset() const { return view_offset_; }
  // One tick of the watch, as the timer runs it.
  void Watch();

 protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Redraw(bool keep_caret);
  void OnOffsetChanged();
  void Go();
  void StepBy(int delta);
  void OnScroll(int value);
  void RefreshStatus();
  void SetControlsEnabled(bool on);
  void CaretToFirstByte();
  void SetBoxText(const std::string& text);
  std::uint64_t CurrentLength();
  // Reads from the ROM; a save a crash interrupted is finished first and told.
  hex_view::Window ReadRom(const QString& path, std::uint32_t offset);
  QString RomPath() const;
  void StoreFilter();

  IniFile settings_;
  std::function<QString()> rom_path_;
  std::uint32_t view_offset_ = 0;
  std::uint64_t rom_length_ = 0;
  std::vector<std::uint8_t> bytes_;
  std::u32string dump_;
  std::uint32_t watch_offset_ = 0;
  std::uint32_t watch_sum_ = 0;
  std::uint64_t watch_length_ = 0;
  bool read_failed_ = false;  // the status tells that the ROM could not be read
  QString shown_path_;        // the ROM the dump and the status are about

  QLineEdit* txt_prefix_ = nullptr;
  OffsetField* txt_offset_ = nullptr;
  QPushButton* cmd_go_ = nullptr;
  QCheckBox* chk_filter_ = nullptr;
  QPushButton* cmd_steps_[4] = {};
  QPlainTextEdit* txt_hex_ = nullptr;
  QScrollBar* scr_offset_ = nullptr;
  QLineEdit* txt_status_ = nullptr;
  QTimer* tmr_watch_ = nullptr;
};

}  // namespace korvex
