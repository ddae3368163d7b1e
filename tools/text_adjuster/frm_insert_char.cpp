#include "tools/text_adjuster/frm_insert_char.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "tools/common/dialog_buttons.h"
#include "ui_common/editor_font.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

const QString& FrmInsertChar::Characters() {
  static const QString letters = QStringLiteral("ÀÁÂÄÇÈÉÊËÌÍÎÏÒÓÔÖŒÙÚÛÜÑßàáâäçèéêëìîïòóôöœùúûüñ");
  return letters;
}

int FrmInsertChar::RowHeight(const QFontMetrics& metrics) {
  // Accents on capitals may stand above the font's ascent; the row is centred
  // on the line, so it grows by the overhang at both ends.
  int overhang = 0;
  for (QChar letter : Characters()) {
    const QRect ink = metrics.tightBoundingRect(QString(letter));
    overhang =
        std::max({overhang, -ink.top() - metrics.ascent(), ink.bottom() - metrics.descent()});
  }
  constexpr int kPadding = 4;
  return metrics.height() + 2 * overhang + kPadding;
}

FrmInsertChar::FrmInsertChar(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("frmInsertChar"));
  setWindowTitle(Txt(txt::kSpecialCharacters));
  setModal(false);

  lst_chars_ = new QListWidget(this);
  lst_chars_->setObjectName(QStringLiteral("lstChars"));
  lst_chars_->setAccessibleName(windowTitle());
  lst_chars_->setFont(EditorFont(QString::fromLatin1(kDefaultFontName), kDefaultFontPoints));
  const int row_height = RowHeight(lst_chars_->fontMetrics());
  for (QChar letter : Characters()) {
    auto* item = new QListWidgetItem(QString(letter) + QLatin1Char(' '), lst_chars_);
    item->setSizeHint(QSize(0, row_height));
  }
  lst_chars_->setCurrentRow(0);

  QDialogButtonBox* buttons =
      MakeDialogButtons(this, {Txt(txt::kSpecialCharactersInsert), QStringLiteral("cmdInsert")},
                        {Txt(txt::kSpecialCharactersCancel), QStringLiteral("cmdCancel")});
  for (QAbstractButton* button : buttons->buttons()) button->setAccessibleName(button->text());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lst_chars_, 1);
  layout->addWidget(buttons);
  // Wide enough for its title beside the title bar's buttons, in any language.
  constexpr int kTitleBarButtons = 110;
  resize(std::max(220, fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarButtons), 260);

  connect(buttons, &QDialogButtonBox::accepted, this, &FrmInsertChar::InsertSelected);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(lst_chars_, &QListWidget::itemDoubleClicked, this, &FrmInsertChar::InsertSelected);
}

void FrmInsertChar::InsertSelected() {
  const QListWidgetItem* item = lst_chars_->currentItem();
  if (!item) return;
  emit CharacterChosen(item->text().at(0));
  accept();
}

}  // namespace korvex
