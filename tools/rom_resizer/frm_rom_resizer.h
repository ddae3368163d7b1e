#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace korvex::rom_resize {
struct Result;
}

// frmExpander: grows the active document's ROM to 32 MB with a fill byte, or
// cuts it to 8 or 16 MB. The file work is rom_resize's.
namespace korvex {

class FrmRomResizer : public QDialog {
  Q_OBJECT
 public:
  // rom_path gives the active document's LoadedFile, asked at each press.
  FrmRomResizer(std::function<QString()> rom_path, QWidget* owner);

  // Shows the window with the choices it opens with ("FF", "16 MB").
  void Open();
  // The active document or its current slot changed.
  void DocumentActivated(const QString& loaded_file);

  void Expand();
  void Shrink();

  QComboBox* cboFillByte() const { return cbo_fill_byte_; }
  QRadioButton* optEight() const { return opt_eight_; }
  QRadioButton* optSixteen() const { return opt_sixteen_; }
  QPushButton* cmdExpand() const { return cmd_expand_; }
  QPushButton* cmdShrink() const { return cmd_shrink_; }

 signals:
  // The file at path has a new length (documents and tools reread it).
  void Resized(const QString& path);

 private:
  QString RomPath() const;
  // The message of an outcome; the window closes unless the ROM was the right
  // size already.
  void Report(rom_resize::Result result, const QString& path, const QString& already,
              const QString& done);
  void ShowRecoveryNotice(rom_resize::Result& result);

  std::function<QString()> rom_path_;
  QGroupBox* fra_expand_ = nullptr;
  QGroupBox* fra_shrink_ = nullptr;
  QLabel* lbl_fill_byte_ = nullptr;
  QComboBox* cbo_fill_byte_ = nullptr;
  QPushButton* cmd_expand_ = nullptr;
  QRadioButton* opt_eight_ = nullptr;
  QRadioButton* opt_sixteen_ = nullptr;
  QPushButton* cmd_shrink_ = nullptr;
};

}  // namespace korvex
