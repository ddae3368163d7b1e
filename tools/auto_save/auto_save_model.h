#pragma once

#include <QString>

#include "ui_common/ini_file.h"

// The Auto Save dialog's behaviour: the check box, the scroll bar (10 to 300
// seconds in steps of 10) and the number box that follow each other.
namespace korvex {

struct AutoSaveChoice {
  bool enabled = false;
  int seconds = 60;
};

// [Options] AutoSave (on when 1) and SaveInterval, as start-up and the dialog read them.
AutoSaveChoice ReadAutoSave(const IniFile& settings);

class AutoSaveModel {
 public:
  static constexpr int kMinSeconds = 10;
  static constexpr int kMaxSeconds = 300;
  static constexpr int kStepSeconds = 10;
  static constexpr int kBoxLength = 3;

  void Load(const IniFile& settings);
  // OK: writes AutoSave and SaveInterval; the timer runs when enabled, with the
  // scroll bar's value as its period.
  AutoSaveChoice Accept(IniFile& settings) const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  // The scroll bar, the number box and its label follow the check box.
  bool ControlsEnabled() const { return enabled_; }

  int ScrollValue() const { return scroll_; }
  const QString& BoxText() const { return box_; }
  // Moving the scroll bar writes its value into the box.
  void SetScrollValue(int seconds);
  // Typing: digits only, at most three; a number from 10 to 300 moves the
  // scroll bar. Returns the text the box keeps.
  const QString& SetBoxText(const QString& text);
  // Shown in red: a number below 10 or above 300.
  bool BoxOutOfRange() const;
  // Leaving the box holds its number to 10..300; an empty box is left alone.
  void LeaveBox();

 private:
  bool enabled_ = false;
  int scroll_ = 60;
  QString box_ = QStringLiteral("60");
};

}  // namespace korvex
