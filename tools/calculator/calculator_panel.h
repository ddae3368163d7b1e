#pragma once

#include <QWidget>
#include <array>

#include "core/calculator.h"

class QAbstractButton;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

// The programmer's calculator at the top of the sidebar: rows of buttons over
// the engine in core/calculator.h. It takes the keys its host forwards while
// the host has the focus, and gives the focus back to the host after every
// button, option and menu command.
namespace korvex {

class CalculatorPanel : public QWidget {
  Q_OBJECT
 public:
  // `focus_home` is the widget whose keys come here (the sidebar).
  explicit CalculatorPanel(QWidget* focus_home, QWidget* parent = nullptr);

  const Calculator& Engine() const { return calc_; }
  QLineEdit* txtDisplay() const { return txt_display_; }
  // The Calculator popup, opened by a right click on the display.
  void SetPopup(QMenu* popup) { popup_ = popup; }

  bool HexMode() const { return calc_.HexMode(); }
  // The Hex and Dec options; emits ModeChanged when the mode changes.
  void SetHexMode(bool hex);

  // A key typed while the host has the focus; false when it is not ours.
  bool HandleKey(const QKeyEvent& event);
  bool TakesKey(const QKeyEvent& event) const;

  void Copy();
  void Paste();
  void Clear();

 signals:
  void ModeChanged(bool hex);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a typed key does here.
  struct KeyCommand {
    enum Kind { kNone, kPress, kCopy, kPaste } kind = kNone;
    CalcKey key = CalcKey::kEquals;
  };
  KeyCommand CommandFor(const QKeyEvent& event) const;
  void AddButton(int row, int column, const QString& caption, CalcKey key,
                 const QString& spoken = QString());
  void Press(CalcKey key);
  // Display, memory indicator, captions and enabled states from the engine.
  void ShowState();
  void ReturnFocus();

  Calculator calc_;
  QWidget* focus_home_;
  QMenu* popup_ = nullptr;
  QLineEdit* txt_memory_ = nullptr;
  QLineEdit* txt_display_ = nullptr;
  QRadioButton* opt_hex_ = nullptr;
  QRadioButton* opt_dec_ = nullptr;
  std::array<QPushButton*, kCalcKeyCount> buttons_{};
};

}  // namespace korvex
