#include "editor/command_line.h"

#include <QDir>

#include "ui_common/file_kind.h"

namespace korvex {

std::optional<QString> NormalizeCommandLine(const QString& text, const QString& current_folder) {
  if (!text.contains(u'.')) return std::nullopt;
  QString out = text;
  if (!out.contains(u'/') && !out.contains(u'\\')) {
    out = current_folder + u'/' + out;
    while (out.contains(QStringLiteral("//")))
      out.replace(QStringLiteral("//"), QStringLiteral("/"));
  }
  out.remove(u'"');
  return out;
}

CommandLineTarget ParseCommandLine(const QString& normalized) {
  CommandLineTarget target;
  if (normalized.isEmpty()) return target;
  const qsizetype gba = normalized.indexOf(QStringLiteral(".gba"), 0, Qt::CaseInsensitive);
  if (gba >= 0) {
    target.kind = CommandLineTarget::Kind::kRom;
    target.path = normalized.left(gba + 4);
    const QString rest = normalized.mid(gba + 5).trimmed();
    bool ok = false;
    const qulonglong offset = rest.toULongLong(&ok, 16);
    if (ok && offset != 0 && !rest.startsWith(u'-') && !rest.startsWith(u'+')) target.offset = rest;
    return target;
  }
  if (IsScriptKind(FileKind(normalized))) {
    target.kind = CommandLineTarget::Kind::kScript;
    target.path = normalized;
  }
  return target;
}

}  // namespace korvex
