/*
 * Builds the dock that lists the problems, a tree view over a ProblemsModel, both children of the
 * panel. A click or an activation leaves as RowActivated with the row number, and the jump itself
 * is up to the receiver. Each reset of the model comes back to RefreshTitle, so the count in the
 * caption follows the rows.
 */
#include "editor/problems_panel.h"

#include <QHeaderView>
#include <QTreeView>

#include "editor/problems_model.h"
#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

ProblemsPanel::ProblemsPanel(QWidget* parent) : QDockWidget(parent) {
  setObjectName(QStringLiteral("dockProblems"));
  setFeatures(QDockWidget::NoDockWidgetFeatures);
  model_ = new ProblemsModel(this);
  list_ = new QTreeView(this);
  list_->setObjectName(QStringLiteral("lstProblems"));
  list_->setModel(model_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The message column takes the spare width; a stretched last section would give it to the place
  // column instead.
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(ProblemsModel::kMessageColumn, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(ProblemsModel::kPlaceColumn, QHeaderView::ResizeToContents);
  setWidget(list_);
  // Enter and the platform's activating click come as activated(); a single
  // click jumps too, as it does in other editors' lists of problems.
  connect(list_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { emit RowActivated(index.row()); });
  connect(list_, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& index) { emit RowActivated(index.row()); });
  connect(model_, &QAbstractItemModel::modelReset, this, &ProblemsPanel::RefreshTitle);
  // The connection reports later resets only, so the first title is set directly.
  RefreshTitle();
}

void ProblemsPanel::RefreshTitle() {
  const QString caption = Txt(txt::kProblems);
  const int rows = model_->rowCount();
  // Three rows add " (3)" to the caption. Warnings and a failure row count as well as errors.
  setWindowTitle(rows > 0 ? caption + QStringLiteral(" (") + QString::number(rows) + u')'
                          : caption);
  setAccessibleName(caption);
  list_->setAccessibleName(caption);
  list_->header()->setAccessibleName(
      model_->headerData(ProblemsModel::kMessageColumn, Qt::Horizontal, Qt::DisplayRole)
          .toString() +
      QStringLiteral(", ") +
      model_->headerData(ProblemsModel::kPlaceColumn, Qt::Horizontal, Qt::DisplayRole).toString());
}

}  // namespace korvex
