/*
 * Works out where the program runs from, which folder holds its data, and whether a package
 * manager put it there. IsInstalledCopy builds on DataFolder: a data folder other than the
 * program's own marks the installed layout. Filesystem queries take an error_code, so a missing or
 * unreadable path counts as "no" and the next rule is tried.
 */
#include "core/data_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvex {

namespace fs = std::filesystem;

std::string RunningProgramFolder(std::string_view argv0) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) return self.parent_path().string();
  // A bare name was found on PATH, which says nothing about its folder.
  const fs::path named(argv0);
  if (named.has_parent_path()) {
    const fs::path absolute = fs::absolute(named, error);
    if (!error) return absolute.parent_path().string();
  }
  return fs::current_path(error).string();
}

// A program in /opt/korvex/bin without std.ivh beside it looks in /opt/korvex/share/korvex.
std::string DataFolder(const std::string& program_folder) {
  std::error_code error;
  const fs::path folder(program_folder);
  if (fs::is_regular_file(folder / "std.ivh", error)) return program_folder;
  // "bin/.." rather than parent_path(), which a trailing slash would fool.
  const fs::path installed = (folder / "..").lexically_normal() / "share" / "korvex";
  if (fs::is_regular_file(installed / "std.ivh", error)) return installed.string();
  return program_folder;
}

namespace {

// A match needs every part of the prefix, so /usr itself and /usr/bin both count.
bool UnderSystemPrefix(const fs::path& folder) {
  for (const char* prefix : {"/usr", "/bin", "/sbin", "/snap"}) {
    const fs::path root(prefix);
    // Part by part, so /usrlocal is not under /usr.
    const auto [end, unused] =
        std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    if (end == root.end()) return true;
  }
  return false;
}

// A list of a package named korvex (korvex.list, korvex:amd64.list) names `file`.
bool OwnedByPackage(const fs::path& file, const fs::path& lists) {
  std::error_code error;
  // A missing list folder sets error and skips the loop, giving false.
  for (fs::directory_iterator it(lists, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (it->path().extension() != ".list" ||
        (name != "korvex.list" && !name.starts_with("korvex:"))) {
      continue;
    }
    std::ifstream list(it->path());
    for (std::string line; std::getline(list, line);) {
      // The whole line must match, so `file` has to be an absolute path without ".." or links, as
      // IsInstalledCopy builds it.
      if (line == file.string()) return true;
    }
  }
  return false;
}

}  // namespace

bool IsInstalledCopy(const std::string& program_folder, std::string_view executable,
                     std::string_view package_lists) {
  std::error_code error;
  // Links are resolved first, so a link leading into /usr is judged by its target.
  fs::path folder = fs::weakly_canonical(fs::absolute(program_folder, error), error);
  if (error) folder = fs::path(program_folder).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing separator
  if (UnderSystemPrefix(folder)) return true;
  if (DataFolder(folder.string()) != folder.string()) return true;
  return OwnedByPackage(folder / executable, fs::path(package_lists));
}

}  // namespace korvex
