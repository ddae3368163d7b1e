#include "tools/script_templates/frm_template.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui_common/editor_font.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

FrmTemplate::FrmTemplate(const QString& settings_path, const QString& program_folder,
                         QWidget* owner)
    : QDialog(owner, Qt::Tool), settings_(settings_path), model_(program_folder) {
  setObjectName(QStringLiteral("frmTemplate"));
  setWindowTitle(Txt(txt::kScriptTemplates));
  setModal(false);

  lst_templates_ = new QListWidget(this);
  lst_templates_->setObjectName(QStringLiteral("lstTemplates"));
  lst_templates_->setAccessibleName(windowTitle());

  auto* fra_preview = new QGroupBox(Txt(txt::kPreview), this);
  fra_preview->setObjectName(QStringLiteral("fraPreview"));
  txt_preview_ = new QPlainTextEdit(fra_preview);
  txt_preview_->setObjectName(QStringLiteral("txtPreview"));
  txt_preview_->setReadOnly(true);
  txt_preview_->setFont(EditorFont(QString::fromLatin1(kDefaultFontName), 8.25));
  QPalette grey = txt_preview_->palette();
  grey.setColor(QPalette::Text, palette().color(QPalette::Disabled, QPalette::Text));
  txt_preview_->setPalette(grey);
  auto* preview_layout = new QVBoxLayout(fra_preview);
  preview_layout->addWidget(txt_preview_);

  cmd_browse_ = new QPushButton(Txt(txt::kBrowse), this);
  cmd_browse_->setObjectName(QStringLiteral("cmdBrowse"));
  cmd_insert_ = new QPushButton(Txt(txt::kInsert), this);
  cmd_insert_->setObjectName(QStringLiteral("cmdInsert"));
  cmd_insert_->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_browse_);
  buttons->addStretch();
  buttons->addWidget(cmd_insert_);
  auto* panes = new QHBoxLayout;
  panes->addWidget(lst_templates_, 2);
  panes->addWidget(fra_preview, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes, 1);
  layout->addLayout(buttons);
  resize(560, 320);

  connect(lst_templates_, &QListWidget::currentRowChanged, this, [this](int row) {
    model_.Select(row);
    ShowPreview();
  });
  connect(lst_templates_, &QListWidget::itemDoubleClicked, this, &FrmTemplate::InsertSelected);
  connect(cmd_insert_, &QPushButton::clicked, this, &FrmTemplate::InsertSelected);
  connect(cmd_browse_, &QPushButton::clicked, this, &FrmTemplate::Browse);
  auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(refresh, &QShortcut::activated, this, &FrmTemplate::Refresh);
}

void FrmTemplate::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    model_.Open(settings_);
    ShowList();
  }
  QDialog::showEvent(event);
}

void FrmTemplate::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) model_.Close(settings_);
  QDialog::hideEvent(event);
}

void FrmTemplate::Refresh() {
  model_.Fill();
  ShowList();
}

void FrmTemplate::ChooseFolder(const QString& folder) {
  if (folder.isEmpty()) return;
  model_.SetFolder(folder);
  ShowList();
}

void FrmTemplate::Browse() {
  ChooseFolder(
      QFileDialog::getExistingDirectory(this, Txt(txt::kChooseTemplateFolder), model_.Folder()));
}

void FrmTemplate::ShowList() {
  {
    const QSignalBlocker block(lst_templates_);
    lst_templates_->clear();
    for (const QString& name : model_.Templates()) {
      auto* item = new QListWidgetItem(name, lst_templates_);
      item->setToolTip(name);
    }
    lst_templates_->setCurrentRow(model_.Selected());
  }
  cmd_insert_->setEnabled(model_.InsertEnabled());
  ShowPreview();
}

void FrmTemplate::ShowPreview() {
  txt_preview_->setPlainText(model_.Preview());
}

void FrmTemplate::InsertSelected() {
  if (const std::optional<QString> text = model_.SelectedText()) emit InsertRequested(*text);
}

}  // namespace korvex
