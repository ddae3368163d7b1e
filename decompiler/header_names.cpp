/*
 * Finds the name that stands on a given line of one of the three standard header files. NameOnLine
 * has Load read a file on its first use and then answers from memory. Load keeps one entry for
 * each line, so a line number maps straight to an index. A file that cannot be opened counts as
 * having no lines, and each lookup in it gives nullopt.
 */
#include "decompiler/header_names.h"

#include <filesystem>
#include <fstream>

namespace korvex {

HeaderNames::HeaderNames(std::string program_folder) : folder_(std::move(program_folder)) {}

std::string_view HeaderNames::FileName(HeaderFile file) {
  switch (file) {
    case HeaderFile::kItems:
      return "stditems.ivh";
    case HeaderFile::kSpecies:
      return "stdpoke.ivh";
    case HeaderFile::kAttacks:
      return "stdattacks.ivh";
  }
  return {};
}

std::string_view HeaderNames::NamePrefix(HeaderFile file) {
  switch (file) {
    case HeaderFile::kItems:
      return "ITEM_";
    case HeaderFile::kSpecies:
      return "PKMN_";
    case HeaderFile::kAttacks:
      return "ATK_";
  }
  return {};
}

const HeaderNames::Loaded& HeaderNames::Load(HeaderFile file) {
  Loaded& entry = files_[static_cast<int>(file)];
  if (entry.loaded) return entry;
  // Set before the file is opened, so a missing file is tried only once.
  entry.loaded = true;
  std::ifstream in(std::filesystem::path(folder_) / FileName(file), std::ios::binary);
  if (!in) return entry;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the CR of a CR LF line end, which would otherwise become part of the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The second part of the line split at every space; two spaces in a row give
    // an empty part, which is no name.
    std::string second;
    const std::size_t first_space = line.find(' ');
    if (first_space != std::string::npos) {
      // In "#define ITEM_X 5" the spaces are at 7 and 14, which leaves the 6 characters of ITEM_X.
      const std::size_t second_end = line.find(' ', first_space + 1);
      second = line.substr(first_space + 1, second_end == std::string::npos
                                                ? std::string::npos
                                                : second_end - first_space - 1);
    }
    // Added even when empty; leaving out a blank line would shift every later name.
    entry.second_words.push_back(std::move(second));
  }
  return entry;
}

std::optional<std::string_view> HeaderNames::NameOnLine(HeaderFile file, std::uint32_t line) {
  const Loaded& entry = Load(file);
  // Lines count from 1, so 0 is refused before the subtraction below could wrap.
  if (line == 0 || line > entry.second_words.size()) return std::nullopt;
  const std::string& word = entry.second_words[line - 1];
  if (word.empty()) return std::nullopt;
  // The view points into files_, so it must not outlive this object.
  return std::string_view(word);
}

}  // namespace korvex
