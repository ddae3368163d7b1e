#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Names of items, decorations, species and attacks from the standard header files
// beside the program. Each file holds one "#define NAME VALUE" line per value in
// value order from its first line, so the name of value v stands on line v + 1
// (decoration d on line d + 378 of the item file). A file is read once per
// decompile run, on its first lookup.
namespace korvex {

enum class HeaderFile { kItems = 0, kSpecies = 1, kAttacks = 2 };

class HeaderNames {
 public:
  explicit HeaderNames(std::string program_folder);

  // The second space-separated word of the given 1-based line, or nothing when the
  // file is missing, shorter, or the line has no second word.
  std::optional<std::string_view> NameOnLine(HeaderFile file, std::uint32_t line);

  // "stditems.ivh" and so on.
  static std::string_view FileName(HeaderFile file);
  // The prefix of every name of the file: "ITEM_", "PKMN_", "ATK_".
  static std::string_view NamePrefix(HeaderFile file);

 private:
  struct Loaded {
    bool loaded = false;
    std::vector<std::string> second_words;  // one per line; empty when the line has none
  };
  const Loaded& Load(HeaderFile file);

  std::string folder_;
  std::array<Loaded, 3> files_;
};

}  // namespace korvex
