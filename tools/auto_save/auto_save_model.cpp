/*
 * Keeps the check box, scroll value and box text of the auto-save choice in step, without widgets.
 * Load fills all three from the settings, and Accept writes the check box and scroll value back.
 * The text may for a while hold a number outside 10 to 300, but the scroll value does not, so that
 * is the one to save.
 */
#include "tools/auto_save/auto_save_model.h"

#include <algorithm>

#include "ui_common/settings.h"

namespace korvex {

AutoSaveChoice ReadAutoSave(const IniFile& settings) {
  const Settings s = ReadSettings(settings);
  AutoSaveChoice choice;
  choice.enabled = s.auto_save == 1;
  choice.seconds =
      std::clamp(s.save_interval, AutoSaveModel::kMinSeconds, AutoSaveModel::kMaxSeconds);
  return choice;
}

void AutoSaveModel::Load(const IniFile& settings) {
  const AutoSaveChoice choice = ReadAutoSave(settings);
  enabled_ = choice.enabled;
  SetScrollValue(choice.seconds);
}

AutoSaveChoice AutoSaveModel::Accept(IniFile& settings) const {
  Settings s;
  s.auto_save = enabled_ ? 1 : 0;
  s.save_interval = scroll_;
  WriteSettings(settings, s, kWrittenByAutoSave);
  return {enabled_, scroll_};
}

void AutoSaveModel::SetScrollValue(int seconds) {
  scroll_ = qBound(kMinSeconds, seconds, kMaxSeconds);
  box_ = QString::number(scroll_);
}

const QString& AutoSaveModel::SetBoxText(const QString& text) {
  QString digits;
  for (QChar c : text) {
    // isDigit also accepts digits of other scripts, hence the ASCII test; "1a25" becomes "125".
    if (c.isDigit() && c.unicode() < 0x80 && digits.size() < kBoxLength) digits += c;
  }
  box_ = digits;
  bool ok = false;
  const int n = box_.toInt(&ok);
  // Typing "5" on the way to "50" leaves the scroll value where it was.
  if (ok && n >= kMinSeconds && n <= kMaxSeconds) scroll_ = n;
  return box_;
}

bool AutoSaveModel::BoxOutOfRange() const {
  bool ok = false;
  const int n = box_.toInt(&ok);
  return ok && (n < kMinSeconds || n > kMaxSeconds);
}

void AutoSaveModel::LeaveBox() {
  bool ok = false;
  const int n = box_.toInt(&ok);
  if (!ok) return;
  if (n < kMinSeconds) SetScrollValue(kMinSeconds);
  if (n > kMaxSeconds) SetScrollValue(kMaxSeconds);
}

}  // namespace korvex
