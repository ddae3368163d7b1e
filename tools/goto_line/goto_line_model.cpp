#include "tools/goto_line/goto_line_model.h"

namespace korvex {

void GotoLineModel::Refresh() {
  lines_ = std::max(doc_.LineCount(), 1);
  box_ = QString::number(std::min(doc_.CaretLine(), lines_));
}

bool GotoLineModel::Edit(const QString& text) {
  box_ = text.left(MaxDigits());
  bool number = false;
  const qlonglong value = box_.toLongLong(&number);
  if (!number) {
    // Only digits reach here; anything else leaves the box as it was typed.
    return box_ != text;
  }
  if (value == 0) box_ = QStringLiteral("1");
  if (value > lines_) box_ = QString::number(lines_);
  return box_ != text;
}

bool GotoLineModel::Go() {
  bool number = false;
  const qlonglong value = box_.toLongLong(&number);
  if (!doc_.IsAttached() || !number) return false;
  // The text may have shrunk since the box was filled.
  const int line = static_cast<int>(std::clamp<qlonglong>(value, 1, doc_.LineCount()));
  doc_.PlaceCaret(doc_.LineStart(line));
  doc_.ScrollCaretIntoView();
  return true;
}

}  // namespace korvex
