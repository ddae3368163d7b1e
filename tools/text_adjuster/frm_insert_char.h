#pragma once

#include <QDialog>

class QFontMetrics;
class QListWidget;

// frmInsertChar: accented letters a keyboard may lack, for the Text Adjuster's
// input box.
namespace korvex {

class FrmInsertChar : public QDialog {
  Q_OBJECT
 public:
  // The letters in the order the list shows them.
  static const QString& Characters();

  // Tall enough for every letter of the list in the font of `metrics`.
  static int RowHeight(const QFontMetrics& metrics);

  explicit FrmInsertChar(QWidget* owner);

  QListWidget* lstChars() const { return lst_chars_; }
  // Insert and a double click: the selected letter, then the dialog closes.
  void InsertSelected();

 signals:
  void CharacterChosen(QChar character);

 private:
  QListWidget* lst_chars_ = nullptr;
};

}  // namespace korvex
