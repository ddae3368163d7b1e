// The standard header files are data that other parts rely on byte for byte: the
// decompiler finds a name by its line number, and the compiler replaces every name
// by plain text substitution. These tests hold the files to those rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kHeaderFiles[] = {"std.ivh", "stditems.ivh", "stdpoke.ivh", "stdattacks.ivh"};

struct Definition {
  std::string name;
  long value = 0;
  std::string file;
  int line = 0;  // counted from 1, as the decompiler counts
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path SourceHeader(std::string_view file) {
  return fs::path(KORVEX_SOURCE_DIR) / "resources" / file;
}

// Splits at CR LF; the file's last line must end with one too.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

std::optional<long> ParseHex(std::string_view text) {
  if (!text.starts_with("0x") || text.size() < 3) return std::nullopt;
  long value = 0;
  auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool IsName(std::string_view name) {
  return !name.empty() && std::isupper(static_cast<unsigned char>(name[0])) &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) {
           return std::isupper(c) || std::isdigit(c) || c == '_';
         });
}

// "#define NAME 0xVALUE" with single spaces, the value in the decompiler's number form
// (upper-case digits, no leading zeros) and small enough for a word parameter.
std::optional<Definition> ParseDefinition(const std::string& line) {
  if (!line.starts_with("#define ")) return std::nullopt;
  const size_t space = line.find(' ', 8);
  if (space == std::string::npos) return std::nullopt;
  Definition definition;
  definition.name = line.substr(8, space - 8);
  const std::optional<long> value = ParseHex(std::string_view(line).substr(space + 1));
  if (!IsName(definition.name) || !value || *value > 0xFFFF) return std::nullopt;
  char canonical[16];
  std::snprintf(canonical, sizeof canonical, "0x%lX", *value);
  if (line.substr(space + 1) != canonical) return std::nullopt;
  definition.value = *value;
  return definition;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every definition of a header file; blank lines and "'" comment lines are allowed
// where allow_comments is set, anything else that is not a definition is a failure.
std::vector<Definition> LoadDefinitions(std::string_view file, bool allow_comments) {
  const std::vector<std::string> lines = Lines(ReadBytes(SourceHeader(file)));
  std::vector<Definition> definitions;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (allow_comments && (lines[i].empty() || lines[i].starts_with("'"))) continue;
    std::optional<Definition> definition = ParseDefinition(lines[i]);
    if (!definition) {
      ADD_FAILURE() << file << " line " << i + 1 << " is not a definition: " << lines[i];
      continue;
    }
    definition->file = std::string(file);
    definition->line = static_cast<int>(i + 1);
    definitions.push_back(*definition);
  }
  return definitions;
}

std::vector<Definition> AllDefinitions() {
  std::vector<Definition> all;
  for (const char* file : kHeaderFiles) {
    std::vector<Definition> definitions =
        LoadDefinitions(file, std::string_view(file) == "std.ivh");
    all.insert(all.end(), definitions.begin(), definitions.end());
  }
  return all;
}

const Definition* Find(const std::vector<Definition>& definitions, std::string_view name) {
  auto it = std::find_if(definitions.begin(), definitions.end(),
                         [&](const Definition& d) { return d.name == name; });
  return it == definitions.end() ? nullptr : &*it;
}

TEST(StandardHeaders, AreAsciiTextWithCrLfLineBreaks) {
  for (const char* file : kHeaderFiles) {
    SCOPED_TRACE(file);
    const std::string bytes = ReadBytes(SourceHeader(file));
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    for (size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == '\r') {
        EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at byte " << i;
      } else if (c == '\n') {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
      } else {
        ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " at " << i;
      }
    }
  }
}

// The decompiler reads line v + 1 for value v (decorations: line d + 378), so every line
// from the first one on is the definition of the next value, and nothing else follows.
TEST(StandardHeaders, DataFilesHoldOneDefinitionPerValueFromTheFirstLine) {
  struct Section {
    std::string prefix;
    int count;
  };
  struct Case {
    const char* file;
    std::vector<Section> sections;
  };
  const Case cases[] = {
      {"stditems.ivh", {{"ITEM_", 377}, {"ITEM_DECOR_", 121}}},
      {"stdpoke.ivh", {{"PKMN_", 412}}},
      {"stdattacks.ivh", {{"ATK_", 355}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::string> lines = Lines(ReadBytes(SourceHeader(c.file)));
    size_t line = 0;
    for (const Section& section : c.sections) {
      for (int value = 0; value < section.count; ++value, ++line) {
        ASSERT_LT(line, lines.size()) << "file ends before " << section.prefix << value;
        const std::optional<Definition> definition = ParseDefinition(lines[line]);
        ASSERT_TRUE(definition) << "line " << line + 1 << ": " << lines[line];
        EXPECT_EQ(definition->value, value) << "line " << line + 1;
        EXPECT_TRUE(definition->name.starts_with(section.prefix)) << definition->name;
        // Items before the decorations must not look like decorations.
        if (section.prefix == "ITEM_") {
          EXPECT_FALSE(definition->name.starts_with("ITEM_DECOR_")) << definition->name;
        }
      }
    }
    EXPECT_EQ(line, lines.size()) << "lines after the last definition";
  }
}

// Landmarks in the games' numbering: a name left out or doubled shifts everything after it.
TEST(StandardHeaders, FollowTheGamesNumbering) {
  const std::vector<Definition> all = AllDefinitions();
  const struct {
    const char* name;
    long value;
  } landmarks[] = {
      {"ITEM_NONE", 0},
      {"ITEM_MASTER_BALL", 1},
      {"ITEM_POTION", 13},
      {"ITEM_HP_UP", 63},
      {"ITEM_SUN_STONE", 93},
      {"ITEM_ORANGE_MAIL", 121},
      {"ITEM_CHERI_BERRY", 133},
      {"ITEM_ENIGMA_BERRY", 175},
      {"ITEM_BRIGHT_POWDER", 179},
      {"ITEM_STICK", 225},
      {"ITEM_RED_SCARF", 254},
      {"ITEM_MACH_BIKE", 259},
      {"ITEM_TM01", 289},
      {"ITEM_TM50", 338},
      {"ITEM_HM01", 339},
      {"ITEM_HM08", 346},
      {"ITEM_OAKS_PARCEL", 349},
      {"ITEM_OLD_SEA_MAP", 376},
      {"ITEM_DECOR_NONE", 0},
      {"ITEM_DECOR_PICHU_DOLL", 76},
      {"ITEM_DECOR_REGISTEEL_DOLL", 120},
      {"PKMN_NONE", 0},
      {"PKMN_BULBASAUR", 1},
      {"PKMN_MEW", 151},
      {"PKMN_UNOWN", 201},
      {"PKMN_CELEBI", 251},
      {"PKMN_TREECKO", 277},
      {"PKMN_AZURILL", 350},
      {"PKMN_RAYQUAZA", 406},
      {"PKMN_CHIMECHO", 411},
      {"ATK_NONE", 0},
      {"ATK_POUND", 1},
      {"ATK_STRUGGLE", 165},
      {"ATK_SKETCH", 166},
      {"ATK_BEAT_UP", 251},
      {"ATK_FAKE_OUT", 252},
      {"ATK_PSYCHO_BOOST", 354},
  };
  for (const auto& landmark : landmarks) {
    const Definition* definition = Find(all, landmark.name);
    ASSERT_TRUE(definition) << landmark.name;
    EXPECT_EQ(definition->value, landmark.value) << landmark.name;
  }
}

// The decompiler prints these names in place of numbers; they must compile back.
TEST(StandardHeaders, StdDefinesTheNamesTheDecompilerPrints) {
  const std::vector<Definition> std_names = LoadDefinitions("std.ivh", true);
  const struct {
    const char* name;
    long value;
  } required[] = {
      {"MSG_OBTAIN", 0},        {"MSG_FIND", 1},        {"MSG_FACE", 2},
      {"MSG_SIGN", 3},          {"MSG_KEEPOPEN", 4},    {"MSG_YESNO", 5},
      {"MSG_NORMAL", 6},        {"MOVE_PLAYER", 0xFF},  {"MOVE_CAMERA", 0x7F},
      {"PLAYERFACING", 0x800C}, {"LASTRESULT", 0x800D}, {"LASTTALKED", 0x800F},
  };
  for (const auto& r : required) {
    const Definition* definition = Find(std_names, r.name);
    ASSERT_TRUE(definition) << r.name;
    EXPECT_EQ(definition->value, r.value) << r.name;
  }
}

// Substitution replaces names longest-first in descending order, wherever their letters
// occur. A name inside another one, other than at its start, would be torn apart.
TEST(StandardHeaders, EveryNameSurvivesPlainTextSubstitution) {
  const std::vector<Definition> all = AllDefinitions();
  ASSERT_GT(all.size(), 1265u);

  std::vector<std::string> names;
  for (const Definition& d : all) names.push_back(Lower(d.name));
  for (size_t a = 0; a < all.size(); ++a) {
    for (size_t b = 0; b < all.size(); ++b) {
      if (a == b) continue;
      if (a < b && names[a] == names[b]) {
        ADD_FAILURE() << all[a].name << " is defined in " << all[a].file << " line " << all[a].line
                      << " and in " << all[b].file << " line " << all[b].line;
      } else if (names[b].find(names[a], 1) != std::string::npos) {
        ADD_FAILURE() << all[a].name << " occurs inside " << all[b].name;
      }
    }
  }

  // One line that names everything, replaced the way the compiler does it between
  // its passes, must come out as the values in the same order.
  const auto value_text = [](long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return std::string(text);
  };
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] > names[b]; });
  std::string text;
  for (const std::string& name : names) text += name + " ";
  for (size_t i : order) {
    const std::string replacement = value_text(all[i].value);
    for (size_t at = 0; (at = text.find(names[i], at)) != std::string::npos;) {
      text.replace(at, names[i].size(), replacement);
      at += replacement.size();
    }
  }
  size_t start = 0;
  for (const Definition& d : all) {
    const size_t end = text.find(' ', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(start, end - start), value_text(d.value)) << d.name;
    start = end + 1;
  }
}

// std.ivh is read by every compile, and its names reach labels and keywords too: only
// long, distinctive names, none of which can occur in a label or statement word.
TEST(StandardHeaders, StdNamesStayOutOfLabelsAndKeywords) {
  const std::vector<Definition> std_names = LoadDefinitions("std.ivh", true);
  ASSERT_FALSE(std_names.empty());
  const std::string words[] = {
      // labels of real scripts and of the decompiler's refactoring
      "@yes", "@no", "@done", "@end", "@start", "@talk", "@begin", "@finish", "@loop", "@exit",
      "@next", "@skip", "@back", "@ok", "@cancel", "@main", "@give", "@take", "@result", "@face",
      "@sign", "@normal", "@obtain", "@find", "@camera", "@player", "@talked", "@snippet1",
      "@string1", "@braille1", "@move1", "@mart1",
      // statement words the compiler and decompiler use
      "msgbox", "message", "giveitem", "giveitem2", "giveitem3", "registernav", "wildbattle2",
      "trainerbattle", "trnbattle", "applymovement", "spriteface", "compare", "comparevars", "goto",
      "call", "gosub", "jump", "else", "if", "#raw", "word", "pointer", "dword", "byte", "#org",
      "#dynamic", "#include", "stditems.ivh", "stdpoke.ivh", "stdattacks.ivh"};
  for (const Definition& d : std_names) {
    const std::string name = Lower(d.name);
    EXPECT_GE(name.size(), 6u) << d.name;
    // Only the three required variable names go without a prefix; every other name
    // holds an underscore, which no command or directive name has.
    if (d.name != "PLAYERFACING" && d.name != "LASTRESULT" && d.name != "LASTTALKED") {
      EXPECT_NE(name.find('_'), std::string::npos) << d.name;
    }
    // The decompiler adds an include line when its text holds one of these prefixes.
    for (const char* prefix : {"item_", "pkmn_", "atk_"}) {
      EXPECT_EQ(name.find(prefix), std::string::npos) << d.name;
    }
    for (const std::string& word : words) {
      EXPECT_EQ(word.find(name), std::string::npos) << d.name << " inside " << word;
    }
  }
}

TEST(StandardHeaders, ShipBesideThePrograms) {
  for (const char* file : kHeaderFiles) {
    const fs::path copy = fs::path(KORVEX_BIN_DIR) / file;
    ASSERT_TRUE(fs::exists(copy)) << copy;
    EXPECT_EQ(ReadBytes(copy), ReadBytes(SourceHeader(file))) << copy;
  }
}

}  // namespace
