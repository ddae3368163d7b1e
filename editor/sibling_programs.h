#pragma once

#include <QString>

// The programs Korvex starts beside itself: Gapscan and the outside program
// Dravik, each a separate process, and the guide opened with the desktop's
// viewer. Nothing of them is reported when they cannot be started.
namespace korvex {

enum class SiblingProgram { kGapscan, kDravik };

// Where the program file is looked for: the program folder, no ".exe".
QString SiblingProgramPath(SiblingProgram program, const QString& program_folder);
// The Tools menu item is enabled while the program file is there.
bool SiblingProgramPresent(SiblingProgram program, const QString& program_folder);
// Starts it detached; `rom_path` (may be empty) is its only argument, passed
// unchanged and never through a shell. False when it could not start.
bool StartSiblingProgram(SiblingProgram program, const QString& program_folder,
                         const QString& rom_path);

// The guide in the program folder, else in the installed data folder; empty
// when there is none.
QString GuidePath(const QString& program_folder);
bool OpenGuide(const QString& program_folder);

}  // namespace korvex
