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

// Where dpkg keeps the file list of each installed package.
inline constexpr std::string_view kPackageLists = "/var/lib/dpkg/info";

// True when the program in `program_folder` was installed rather than unpacked
// or built by the user: the folder lies under a system prefix (/usr, /bin,
// /sbin, /snap), or it has the installed layout (the data in ../share/korvex
// and none beside the program), or a korvex package in `package_lists` owns
// the file `executable`. An installed copy keeps the user's files in the
// user's folders and is updated by the package manager, whoever runs it, root
// included.
bool IsInstalledCopy(const std::string& program_folder, std::string_view executable,
                     std::string_view package_lists = kPackageLists);

}  // namespace korvex
