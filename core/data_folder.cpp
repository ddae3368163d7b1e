#include "core/data_folder.h"

#include <filesystem>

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

std::string DataFolder(const std::string& program_folder) {
  std::error_code error;
  const fs::path folder(program_folder);
  if (fs::is_regular_file(folder / "std.ivh", error)) return program_folder;
  // "bin/.." rather than parent_path(), which a trailing slash would fool.
  const fs::path installed = (folder / "..").lexically_normal() / "share" / "korvex";
  if (fs::is_regular_file(installed / "std.ivh", error)) return installed.string();
  return program_folder;
}

}  // namespace korvex
