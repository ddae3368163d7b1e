/*
 * Holds the result of a check as a flat two-column table for a Qt view. SetProblems replaces the
 * rows within one model reset, a failure text ahead of the problems, and data, PlaceOf and
 * ErrorCount read them from there. An empty file name with a positive line means a place in the
 * script itself, the one kind of row PlaceOf answers for.
 */
#include "editor/problems_model.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>

#include "ui_common/string_table.h"
#include "ui_common/ui_texts.h"

namespace korvex {

namespace {

QString SeverityName(Severity severity) {
  return severity == Severity::kError ? Txt(txt::kProblemError) : Txt(txt::kProblemWarning);
}

QIcon SeverityIcon(Severity severity) {
  const bool error = severity == Severity::kError;
  // A platform without an icon theme gives a null icon here, and the style's message box icon
  // takes its place.
  const QIcon themed =
      QIcon::fromTheme(error ? QStringLiteral("dialog-error") : QStringLiteral("dialog-warning"));
  if (!themed.isNull()) return themed;
  return QApplication::style()->standardIcon(error ? QStyle::SP_MessageBoxCritical
                                                   : QStyle::SP_MessageBoxWarning);
}

}  // namespace

ProblemsModel::ProblemsModel(QObject* parent) : QAbstractTableModel(parent) {}

void ProblemsModel::SetProblems(const std::vector<Problem>& problems,
                                const std::string& script_file, const std::string& failure) {
  beginResetModel();
  rows_.clear();
  if (!failure.empty()) rows_.push_back({.message = QString::fromStdString(failure), .file = {}});
  for (const Problem& p : problems) {
    Row row{.severity = p.severity,
            .message = QString::fromStdString(p.message),
            .file = {},
            .line = p.line,
            .column = p.column,
            .length = p.length};
    // Only a problem from another file gets a name, without its folders: "inc/defs.h" is shown as
    // "defs.h".
    if (p.file != script_file) row.file = QFileInfo(QString::fromStdString(p.file)).fileName();
    rows_.push_back(std::move(row));
  }
  endResetModel();
}

void ProblemsModel::Clear() {
  // An empty model sends no reset, which spares the view and the panel's title a needless refresh.
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  endResetModel();
}

std::optional<ProblemsModel::Place> ProblemsModel::PlaceOf(int row) const {
  if (row < 0 || row >= rowCount()) return std::nullopt;
  const Row& r = rows_[static_cast<std::size_t>(row)];
  if (!r.file.isEmpty() || r.line <= 0) return std::nullopt;
  return Place{r.line, r.column, r.length};
}

int ProblemsModel::ErrorCount() const {
  return static_cast<int>(std::count_if(
      rows_.begin(), rows_.end(), [](const Row& r) { return r.severity == Severity::kError; }));
}

int ProblemsModel::rowCount(const QModelIndex& parent) const {
  // A tree view also asks for the children of a row; answering 0 under a valid parent keeps the
  // table flat.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProblemsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ProblemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& r = rows_[static_cast<std::size_t>(index.row())];
  if (index.column() == kMessageColumn) {
    switch (role) {
      case Qt::DisplayRole:
        return r.message;
      case Qt::DecorationRole:
        return SeverityIcon(r.severity);
      case Qt::ToolTipRole:
      case Qt::AccessibleTextRole:
        // The icon says it to the eye; this says it to everyone else.
        return SeverityName(r.severity) + QStringLiteral(": ") + r.message;
      default:
        return {};
    }
  }
  if (role != Qt::DisplayRole || r.line <= 0) return {};
  QString place = QString::number(r.line) + u':' + QString::number(r.column);
  return r.file.isEmpty() ? place : r.file + u' ' + place;
}

QVariant ProblemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == kMessageColumn ? Txt(txt::kProblemMessage) : Txt(txt::kProblemPlace);
}

}  // namespace korvex
