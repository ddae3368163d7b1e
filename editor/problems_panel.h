#pragma once

#include <QDockWidget>

class QTreeView;

// The Problems panel under the documents: the active document's problems, one
// row each; clicking a row or pressing Enter on it asks to jump to its place.
namespace korvex {

class ProblemsModel;

class ProblemsPanel : public QDockWidget {
  Q_OBJECT
 public:
  explicit ProblemsPanel(QWidget* parent = nullptr);

  ProblemsModel* Model() const { return model_; }
  QTreeView* lstProblems() const { return list_; }
  // The caption with the number of rows, in the user's language.
  void RefreshTitle();

 signals:
  void RowActivated(int row);

 private:
  ProblemsModel* model_ = nullptr;
  QTreeView* list_ = nullptr;
};

}  // namespace korvex
