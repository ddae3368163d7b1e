/*
 * Finds and starts the programs that lie beside the editor, and opens its guide. Each path is
 * built from the program folder the caller passes in, and failure is told only by a false or empty
 * result.
 */
#include "editor/sibling_programs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace korvex {

namespace {
const char* FileName(SiblingProgram program) {
  return program == SiblingProgram::kGapscan ? "gapscan" : "dravik";
}
}  // namespace

QString SiblingProgramPath(SiblingProgram program, const QString& program_folder) {
  return QDir(program_folder).filePath(QString::fromLatin1(FileName(program)));
}

bool SiblingProgramPresent(SiblingProgram program, const QString& program_folder) {
  const QFileInfo info(SiblingProgramPath(program, program_folder));
  return info.isFile() && info.isExecutable();
}

bool StartSiblingProgram(SiblingProgram program, const QString& program_folder,
                         const QString& rom_path) {
  // Checked again here, so a file removed since the menu was enabled gives false.
  if (!SiblingProgramPresent(program, program_folder)) return false;
  QStringList arguments;
  // As an item of a list, a path with spaces stays one argument.
  if (!rom_path.isEmpty()) arguments << rom_path;
  return QProcess::startDetached(SiblingProgramPath(program, program_folder), arguments,
                                 program_folder);
}

QString GuidePath(const QString& program_folder) {
  const QStringList folders = {program_folder,
                               QDir(program_folder).filePath(QStringLiteral("../share/korvex"))};
  // The folder counts before the format: a PDF in the program folder wins over a CHM in the shared
  // one. For /usr/bin the second folder is /usr/share/korvex.
  for (const QString& folder : folders) {
    for (const char* name : {"Guide.chm", "Guide.html", "Guide.pdf"}) {
      const QFileInfo info(QDir(folder).filePath(QString::fromLatin1(name)));
      if (info.isFile()) return info.absoluteFilePath();
    }
  }
  return {};
}

bool OpenGuide(const QString& program_folder) {
  const QString path = GuidePath(program_folder);
  return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace korvex
