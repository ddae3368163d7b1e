#pragma once

#include <string>
#include <string_view>

// Where the standard header files (std.ivh, stditems.ivh, ...), the templates and
// the guide are found. One rule for the editor and every korvex-cli command.
namespace korvex {

// The folder of the running program: from /proc/self/exe where the system has
// it, else from argv0 when that names a path, else the current folder.
std::string RunningProgramFolder(std::string_view argv0 = {});

// The folder holding std.ivh: program_folder itself when std.ivh is there, else
// ../share/korvex beside it when that holds std.ivh (an installed copy), else
// program_folder, so a missing header is reported against the program's folder.
std::string DataFolder(const std::string& program_folder);

}  // namespace korvex
