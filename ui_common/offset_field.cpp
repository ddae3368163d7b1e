/*
 * Keeps an offset box to valid hexadecimal text with two filters. Key presses are checked before
 * the line edit handles them, and whatever still reaches the text, such as a paste, is cleaned
 * after the change. Clean then reports the result through Edited.
 */
#include "ui_common/offset_field.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "core/hex_view.h"

namespace korvex {

int OffsetLimitForSize(qint64 rom_size) {
  return hex_view::DigitLimit(static_cast<std::uint64_t>(std::max<qint64>(rom_size, 0)));
}

bool OffsetAcceptsCharacter(QChar c) {
  return c.unicode() < 0x80 && hex_view::AcceptsOffsetCharacter(c.unicode());
}

QString CleanOffsetText(const QString& typed, int limit) {
  QString out;
  for (QChar c : typed) {
    if (OffsetAcceptsCharacter(c)) out += c.toUpper();
  }
  return out.left(limit);
}

bool OffsetUsable(const QString& text) {
  // Six characters are the least that pass: "08000" is refused, "080000" is usable.
  if (text.size() <= 5) return false;
  return std::all_of(text.begin(), text.end(), OffsetAcceptsCharacter);
}

OffsetField::OffsetField(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(OffsetLimitForSize(0));
  // Wide enough for the longest offset.
  setFixedWidth(fontMetrics().horizontalAdvance(u'F') * 7 + 16);
  connect(this, &QLineEdit::textChanged, this, &OffsetField::Clean);
}

void OffsetField::SetRomSize(qint64 rom_size) {
  const int limit = OffsetLimitForSize(rom_size);
  setMaxLength(limit);
  if (text().size() > limit) setText(text().left(limit));
}

void OffsetField::Clean() {
  const QString clean = CleanOffsetText(text(), maxLength());
  if (clean != text()) {
    // Without the blocker, setText would enter Clean again through textChanged and Edited would go
    // out twice.
    const QSignalBlocker block(this);
    setText(clean);
  }
  setCursorPosition(static_cast<int>(clean.size()));
  emit Edited(clean);
}

void OffsetField::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool control = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  // Backspace, arrows and Ctrl or Alt chords carry no plain printable character and must still
  // reach the line edit.
  if (!control && typed.size() == 1 && typed[0].isPrint() && !OffsetAcceptsCharacter(typed[0])) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace korvex
