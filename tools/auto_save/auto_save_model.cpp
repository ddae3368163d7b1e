#include "tools/auto_save/auto_save_model.h"

#include <algorithm>

namespace korvex {

namespace {
const QString kSection = QStringLiteral("Options");
const QString kAutoSaveKey = QStringLiteral("AutoSave");
const QString kIntervalKey = QStringLiteral("SaveInterval");
}  // namespace

AutoSaveChoice ReadAutoSave(const IniFile& settings) {
  AutoSaveChoice choice;
  choice.enabled = settings.ReadNumber(kSection, kAutoSaveKey, 0) == 1;
  const long long seconds = settings.ReadNumber(kSection, kIntervalKey, 60);
  choice.seconds = static_cast<int>(
      std::clamp<long long>(seconds, AutoSaveModel::kMinSeconds, AutoSaveModel::kMaxSeconds));
  return choice;
}

void AutoSaveModel::Load(const IniFile& settings) {
  const AutoSaveChoice choice = ReadAutoSave(settings);
  enabled_ = choice.enabled;
  SetScrollValue(choice.seconds);
}

AutoSaveChoice AutoSaveModel::Accept(IniFile& settings) const {
  IniDocument doc = settings.Load();
  doc.SetValue(kSection, kAutoSaveKey, enabled_ ? QStringLiteral("1") : QStringLiteral("0"));
  doc.SetValue(kSection, kIntervalKey, QString::number(scroll_));
  settings.Store(doc);
  return {enabled_, scroll_};
}

void AutoSaveModel::SetScrollValue(int seconds) {
  scroll_ = qBound(kMinSeconds, seconds, kMaxSeconds);
  box_ = QString::number(scroll_);
}

const QString& AutoSaveModel::SetBoxText(const QString& text) {
  QString digits;
  for (QChar c : text) {
    if (c.isDigit() && c.unicode() < 0x80 && digits.size() < kBoxLength) digits += c;
  }
  box_ = digits;
  bool ok = false;
  const int n = box_.toInt(&ok);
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
