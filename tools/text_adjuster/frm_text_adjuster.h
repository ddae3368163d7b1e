#pragma once

#include <QDialog>
#include <QPointer>

#include "core/text_adjuster.h"
#include "ui_common/ini_file.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// frmTextAdjuster: dialogue typed or pasted here is wrapped to the message box
// as it is typed; Convert turns it into one "= ..." string line for a script.
namespace korvex {

class FrmInsertChar;
class GuideLine;

class FrmTextAdjuster : public QDialog {
  Q_OBJECT
 public:
  static constexpr char kSection[] = "TextAdjuster";
  static constexpr char kLimitKey[] = "TextLimit";
  // The guide line's distance from the window's left edge, for a limit.
  static int GuideX(int limit) { return 7 * limit + 16; }

  // `owner` also owns the Special Characters dialog.
  FrmTextAdjuster(const QString& settings_path, QWidget* owner);
  ~FrmTextAdjuster() override;

  const TextAdjuster& Model() const { return model_; }
  QPlainTextEdit* txtToAdjust() const { return txt_to_adjust_; }
  QLineEdit* txtSapp() const { return txt_sapp_; }
  QLineEdit* txtMaxCount() const { return txt_max_count_; }
  QLineEdit* txtCharCount() const { return txt_char_count_; }
  QLabel* lblPixelWidth() const { return lbl_pixel_width_; }
  QWidget* Guide() const;
  FrmInsertChar* InsertCharDialog() const;

  // A string line's text from a script document (Ctrl+Shift+A): taken when the
  // input box is empty; the caret goes to the end either way.
  void LoadText(const QString& text);
  // Insert is offered only while a script document can take the output.
  void SetInsertTarget(bool available);

  void Convert();
  // Clear asks first; Yes empties both boxes.
  void Clear();
  void Paste();
  // The box's Undo, with one wrap pass over the text it gives back.
  void Undo();
  void ShowInsertChar();
  // The input box's menu, with its items enabled by the rules.
  QMenu* BuildContextMenu(QWidget* parent);

 signals:
  // Insert: the output replaces the active document's selection, undoably.
  void InsertRequested(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTextChanged();
  void ShowModelText();
  void UpdateButtons();
  void RefreshCount();
  void RefreshPixelWidth(int position);
  void PlaceGuide();
  void OnLimitBoxEdited(const QString& text);
  void OnLimitBoxLeft();
  void ApplyLimitBox(const LimitBoxResult& result, const QString& shown);
  bool FilterKeyPress(QKeyEvent* key);
  void InsertIntoBox(const QString& text);
  void WriteLimit();

  IniFile settings_;
  TextAdjuster model_;
  bool wrapping_ = false;  // a wrap pass is putting its text into the box
  bool undoing_ = false;
  bool insert_target_ = true;
  bool limit_written_ = true;
  int shown_count_ = 0;
  QPlainTextEdit* txt_to_adjust_ = nullptr;
  GuideLine* guide_ = nullptr;
  QLineEdit* txt_sapp_ = nullptr;
  QPushButton* cmd_clear_ = nullptr;
  QPushButton* cmd_insert_ = nullptr;
  QPushButton* cmd_convert_ = nullptr;
  QLineEdit* txt_char_count_ = nullptr;
  QLabel* lbl_slash_ = nullptr;
  QLineEdit* txt_max_count_ = nullptr;
  QLabel* lbl_pixel_width_ = nullptr;
  QPointer<FrmInsertChar> frm_insert_char_;
};

}  // namespace korvex
