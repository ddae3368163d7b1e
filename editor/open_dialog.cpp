/*
 * Runs a modal file dialog with filters reshaped for Qt and turns the chosen filter, or the file's
 * kind, into the target slots.
 */
#include "editor/open_dialog.h"

#include <QFileDialog>

#include "ui_common/file_kind.h"

namespace korvex {

QString QtNameFilter(const QString& caption) {
  const qsizetype open = caption.lastIndexOf(u'(');
  if (open < 0 || !caption.endsWith(u')')) return caption;
  // For "ROMs (*.gba)" the size is 12 and open is 5, so mid(6, 5) yields "*.gba" without the
  // brackets.
  QString patterns = caption.mid(open + 1, caption.size() - open - 2);
  patterns.replace(u';', u' ').replace(u',', u' ');
  patterns = patterns.simplified();
  return caption.left(open) + u'(' + patterns + u')';
}

std::optional<OpenChoice> AskOpenFile(QWidget* parent, const QString& object_name) {
  QFileDialog dialog(parent);
  dialog.setObjectName(object_name);
  dialog.setFileMode(QFileDialog::ExistingFile);
  QStringList filters;
  for (const QString& caption : OpenFileFilters()) filters << QtNameFilter(caption);
  dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  OpenChoice choice;
  choice.path = dialog.selectedFiles().front();
  const qsizetype type = filters.indexOf(dialog.selectedNameFilter());
  const QString kind = FileKind(choice.path);
  // Filter 1 forces script and 2 forces ROM; for 0 or -1 the kind decides, and both stay false if
  // it is neither.
  choice.script = type == 1 || (type != 2 && IsScriptKind(kind));
  choice.rom = type == 2 || (type != 1 && IsRomKind(kind));
  return choice;
}

}  // namespace korvex
