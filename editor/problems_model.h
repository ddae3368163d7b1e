#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <optional>
#include <vector>

#include "compiler/check.h"

// The rows of the Problems panel: one per problem of the last check (the
// script's own first, then those of the headers it read), or the one reason a
// check could not run. Column 0 holds the severity icon and the message,
// column 1 where it is ("12:5", or the header's name before it).
namespace korvex {

class ProblemsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kMessageColumn, kPlaceColumn, kColumnCount };

  explicit ProblemsModel(QObject* parent = nullptr);

  // script_file: the file name problems of the script itself carry.
  void SetProblems(const std::vector<Problem>& problems, const std::string& script_file,
                   const std::string& failure);
  void Clear();

  // The place in the document a row jumps to (line, column from 1); nothing for
  // a problem in a header file or a failure.
  struct Place {
    int line = 0;
    int column = 0;
    int length = 0;
  };
  std::optional<Place> PlaceOf(int row) const;
  int ErrorCount() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    Severity severity = Severity::kError;
    QString message;
    QString file;  // empty: the script itself
    int line = 0;  // 0: no place (a failure)
    int column = 0;
    int length = 0;
  };
  std::vector<Row> rows_;
};

}  // namespace korvex
