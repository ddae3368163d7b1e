#pragma once

#include <QLineEdit>
#include <QString>

// The box for a ROM offset in hexadecimal, used wherever a window takes one
// (the document's toolbar, Decompile Options, the Hex Viewer), and its rule:
// hexadecimal digits only, upper case, at most 7 digits for a ROM larger than
// 16 MB, else 6.
namespace korvex {

// The digit limit for a ROM of this size (0 for none).
int OffsetLimitForSize(qint64 rom_size);
// A character the box takes as typed (before upper-casing).
bool OffsetAcceptsCharacter(QChar c);
// The box's text after a change: hexadecimal digits only, upper case, cut to
// the limit.
QString CleanOffsetText(const QString& typed, int limit);
// An offset is usable with more than 5 characters, all hexadecimal.
bool OffsetUsable(const QString& text);

class OffsetField : public QLineEdit {
  Q_OBJECT
 public:
  explicit OffsetField(QWidget* parent = nullptr);

  // The limit follows the ROM's size; a longer text is cut.
  void SetRomSize(qint64 rom_size);
  bool Usable() const { return OffsetUsable(text()); }

 signals:
  // After every change, with the text cleaned and the caret at its end.
  void Edited(const QString& text);

 protected:
  // A printable key that is no hexadecimal digit is refused, not typed.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Clean();
};

}  // namespace korvex
