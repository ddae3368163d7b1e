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

namespace {

// The end of the ROM path: the first ".gba" that ends the text or is followed by
// the space before the offset. One inside a name ("roms.gba.d/x.ivc") is not it.
qsizetype RomPathEnd(const QString& text) {
  const QString extension = QStringLiteral(".gba");
  for (qsizetype at = text.indexOf(extension, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(extension, at + 1, Qt::CaseInsensitive)) {
    const qsizetype end = at + extension.size();
    if (end == text.size() || text[end] == u' ') return end;
  }
  return -1;
}

}  // namespace

CommandLineTarget ParseCommandLine(const QString& normalized) {
  CommandLineTarget target;
  if (normalized.isEmpty()) return target;
  const qsizetype rom_end = RomPathEnd(normalized);
  if (rom_end >= 0) {
    target.kind = CommandLineTarget::Kind::kRom;
    target.path = normalized.left(rom_end);
    const QString rest = normalized.mid(rom_end + 1).trimmed();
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
