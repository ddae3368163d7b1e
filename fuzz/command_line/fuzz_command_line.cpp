// Command line hand-over: a later start normalises its command line against its
// own folder and the running instance normalises what it receives against its
// folder again, so normalising must be idempotent whatever the two folders are.
// What comes out has no quotes, and what it asks for follows the documented
// shape: a ROM path ending in ".gba", optionally a space and a non-zero
// hexadecimal offset; or a script path.
// Input: the command line, then optionally NUL and the first folder, then NUL
// and the second folder.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

#include "editor/command_line.h"
#include "fuzz/fuzz_support.h"
#include "ui_common/file_kind.h"

using korvex::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QList<QByteArray> parts =
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
  const QString text = QString::fromUtf8(parts.value(0));
  const QString first =
      parts.size() > 1 ? QString::fromUtf8(parts[1]) : QStringLiteral("/work/dir");
  const QString second = parts.size() > 2 ? QString::fromUtf8(parts[2]) : QStringLiteral("/other");

  const std::optional<QString> normalized = korvex::NormalizeCommandLine(text, first);
  Check(normalized.has_value() == text.contains(u'.'));
  if (!normalized) return 0;
  Check(!normalized->contains(u'"'));
  const std::optional<QString> again = korvex::NormalizeCommandLine(*normalized, second);
  Check(again.has_value() && *again == *normalized);

  const korvex::CommandLineTarget target = korvex::ParseCommandLine(*normalized);
  switch (target.kind) {
    case korvex::CommandLineTarget::Kind::kNone:
      Check(target.path.isEmpty() && target.offset.isEmpty());
      break;
    case korvex::CommandLineTarget::Kind::kScript:
      Check(target.path == *normalized && target.offset.isEmpty());
      Check(korvex::IsScriptKind(korvex::FileKind(target.path)));
      break;
    case korvex::CommandLineTarget::Kind::kRom: {
      Check(target.path.endsWith(QStringLiteral(".gba"), Qt::CaseInsensitive));
      Check(normalized->startsWith(target.path));
      // The path ends where the command line does or at a space.
      Check(normalized->size() == target.path.size() || normalized->at(target.path.size()) == u' ');
      if (!target.offset.isEmpty()) {
        bool ok = false;
        Check(target.offset.toULongLong(&ok, 16) != 0 && ok);
      }
      break;
    }
  }
  return 0;
}
