/*
 * Builds the modal About box wholly in its constructor: a picture beside a grid of facts, with an
 * OK button beneath. The captions and the description come from the caller's SearchWindowModel,
 * while the program's name and version are fixed at compile time.
 */
#include "about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gapscan {

AboutDialog::AboutDialog(const SearchWindowModel& model, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(model.Caption(text::kAboutCaption));
  setModal(true);

  auto* picture = new QLabel(this);
  picture->setPixmap(QIcon(QStringLiteral(":/gapscan/gapscan.svg")).pixmap(64, 64));
  picture->setAlignment(Qt::AlignTop);

  auto* name = new QLabel(QStringLiteral("<b>Gapscan</b>"), this);
  auto* version_caption = new QLabel(model.Caption(text::kVersion), this);
  auto* version = new QLabel(QStringLiteral(GAPSCAN_VERSION), this);
  version->setObjectName(QStringLiteral("lblVersion"));
  auto* description_caption = new QLabel(model.Caption(text::kDescription), this);
  auto* description = new QLabel(model.Caption(text::kDescriptionText), this);
  description->setObjectName(QStringLiteral("lblDescription"));
  description->setWordWrap(true);

  // Made without a parent: body adopts it below, and the dialog's top layout then adopts body, so
  // Qt frees them all with the dialog.
  auto* facts = new QGridLayout;
  facts->addWidget(name, 0, 0, 1, 2);
  facts->addWidget(version_caption, 1, 0);
  facts->addWidget(version, 1, 1);
  facts->addWidget(description_caption, 2, 0, Qt::AlignTop);
  facts->addWidget(description, 2, 1);
  facts->setColumnStretch(1, 1);

  auto* body = new QHBoxLayout;
  body->addWidget(picture);
  body->addSpacing(12);
  body->addLayout(facts, 1);

  // Esc closes the dialog through QDialog's own reject().
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // A word-wrapped label can shrink to a narrow column. This floor of 280 keeps its lines long,
  // and the fixed-size layout sizes the dialog around it.
  description->setMinimumWidth(280);
}

}  // namespace gapscan
