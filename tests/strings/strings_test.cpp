/*
 * Holds the translated text tables to one common shape, with the English table as the model. The
 * LanguageFile tests run once per entry of kLanguages and check encoding, the set of numbers, and
 * the details that code or menus depend on. Load parses a table on first use and shares the result
 * between tests. The EnglishTexts tests then tie the English table to quoted wording and to the
 * numbers named in a header, and the last test checks the parser and the UTF-8 check themselves.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "string_file.h"

namespace korvex::strings_test {
namespace {

struct Language {
  int lcid;
  const char* name;
};

// The name serves twice: the first line of the language's file must contain it, and it becomes
// part of the test name.
constexpr Language kLanguages[] = {
    {1031, "German"}, {1033, "English"}, {1036, "French"},  {1040, "Italian"},
    {1043, "Dutch"},  {1051, "Slovak"},  {2052, "Chinese"}, {3082, "Spanish"},
};

std::set<int> ExpectedNumbers() {
  // Both ends of a range belong to it, so {14004, 14004} adds one number. Adding or removing a
  // text means changing these ranges and the total checked in HoldsExactlyTheNumbersOfTheTable.
  static constexpr std::pair<int, int> kRanges[] = {
      {1, 72},        {1001, 1016},   {2000, 2014},   {3000, 3003},   {4000, 4007},
      {4011, 4014},   {5000, 5014},   {6000, 6004},   {7000, 7010},   {8000, 8002},
      {9000, 9009},   {10000, 10031}, {11000, 11004}, {12000, 12003}, {13001, 13003},
      {13006, 13012}, {13014, 13051}, {14000, 14001}, {14004, 14004}, {15000, 15007},
      {16000, 16002}, {16004, 16013}, {17000, 17001}, {18000, 18006}, {18150, 18150},
      {18200, 18200}, {18300, 18311}, {18400, 18400}, {18470, 18471}, {18500, 18521},
      {18600, 18605}, {18650, 18653}, {18700, 18701},
  };
  std::set<int> numbers;
  for (const auto& [first, last] : kRanges) {
    for (int n = first; n <= last; ++n) numbers.insert(n);
  }
  return numbers;
}

std::string PathOf(int lcid) {
  return std::string(KORVEX_SOURCE_DIR) + "/resources/strings/" + std::to_string(lcid) + ".txt";
}

// The returned reference stays valid while other languages are loaded, because inserting into a
// std::map does not move its elements. KeepsTheShapeOfTheEnglishTexts needs this: it holds the
// English texts while it loads another table.
const StringFile& Load(int lcid) {
  static std::map<int, StringFile> cache;
  auto it = cache.find(lcid);
  if (it == cache.end())
    it = cache.emplace(lcid, ParseStringFile(ReadWholeFile(PathOf(lcid)))).first;
  return it->second;
}

// Counts matches that do not overlap, so "&&&" holds "&&" once. An empty search string would keep
// the loop at the same place forever.
int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

// Bytes of non-ASCII characters do not count as letters, so a placeholder may touch Chinese text
// directly and still be counted.
bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Occurrences of a placeholder that stand apart from the words around them.
int CountPlaceholder(const std::string& text, const std::string& placeholder) {
  int count = 0;
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + 1)) {
    const auto after = at + placeholder.size();
    // "$n" counts in "for $n..." but not in "$name", where a letter follows. The same rule keeps
    // the "x" inside "Text" from counting as a placeholder.
    const bool alone_before = at == 0 || !IsAsciiLetter(text[at - 1]);
    const bool alone_after = after == text.size() || !IsAsciiLetter(text[after]);
    if (alone_before && alone_after) ++count;
  }
  return count;
}

class LanguageFile : public testing::TestWithParam<Language> {};

TEST_P(LanguageFile, ParsesAsUtf8WithAsciiNumbersInOrder) {
  const auto content = ReadWholeFile(PathOf(GetParam().lcid));
  // A file that cannot be opened also reads as empty, so the path is printed and the test stops
  // here.
  ASSERT_FALSE(content.empty()) << PathOf(GetParam().lcid);
  // rfind with position 0 matches at the very start or not at all, which makes it a test for a
  // prefix.
  EXPECT_NE(content.rfind("\xEF\xBB\xBF", 0), 0u) << "byte order mark";
  EXPECT_TRUE(IsValidUtf8(content));
  const auto& file = Load(GetParam().lcid);
  // The parser collects problems without failing anything itself; they become test failures here.
  for (const auto& error : file.errors) ADD_FAILURE() << error;
  EXPECT_EQ(file.first_line.rfind("#", 0), 0u);
  EXPECT_NE(file.first_line.find(GetParam().name), std::string::npos)
      << "the first line names the language";
}

TEST_P(LanguageFile, HoldsExactlyTheNumbersOfTheTable) {
  std::set<int> numbers;
  for (const auto& [number, text] : Load(GetParam().lcid).texts) numbers.insert(number);
  const auto expected = ExpectedNumbers();
  // Guards the range list itself: a mistyped bound that changes the total is caught before the
  // table is blamed for it.
  ASSERT_EQ(expected.size(), 336u);
  // Comparing in both directions names the missing and the surplus numbers one by one, which a
  // plain comparison of the sets would not.
  for (int n : expected) EXPECT_TRUE(numbers.count(n)) << "missing " << n;
  for (int n : numbers) EXPECT_TRUE(expected.count(n)) << "unexpected " << n;
}

// Texts are glued to numbers and names at run time and shown in menus, so each
// translation keeps the English text's line breaks, edge spaces, shortcut hint,
// placeholders and quotes, and uses '&' only as a single accelerator.
TEST_P(LanguageFile, KeepsTheShapeOfTheEnglishTexts) {
  // English runs through this test as well. Its comparisons with itself hold trivially, but the
  // rules on accelerators and control characters still apply to it.
  const auto& english = Load(1033).texts;
  for (const auto& [number, text] : Load(GetParam().lcid).texts) {
    SCOPED_TRACE("text " + std::to_string(number) + ": " + text);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\v\f"), std::string::npos);
    EXPECT_EQ(Count(text, "&&"), 0) << "doubled accelerator";
    EXPECT_LE(Count(text, "&"), 1) << "more than one accelerator";
    if (const auto amp = text.find('&'); amp != std::string::npos) {
      EXPECT_TRUE(amp + 1 < text.size() && text[amp + 1] != ' ' && text[amp + 1] != '\t')
          << "accelerator on nothing";
    }
    const auto source = english.find(number);
    // A number unknown to English has nothing to be compared with;
    // HoldsExactlyTheNumbersOfTheTable deals with the set of numbers.
    if (source == english.end()) continue;
    const std::string& en = source->second;
    EXPECT_EQ(Count(text, "&"), Count(en, "&"));
    EXPECT_EQ(Count(text, "\n"), Count(en, "\n"));
    EXPECT_EQ(Count(text, "\""), Count(en, "\""));
    const auto tab = text.find('\t');
    const auto en_tab = en.find('\t');
    EXPECT_EQ(tab == std::string::npos, en_tab == std::string::npos);
    if (tab != std::string::npos && en_tab != std::string::npos) {
      // Everything from the first tab on must match, so in "Cut\tCtrl+X" the word before the tab
      // may be translated but "Ctrl+X" must stay as it is.
      EXPECT_EQ(text.substr(tab), en.substr(en_tab)) << "shortcut hint";
    }
    EXPECT_EQ(text.back() == ' ', en.back() == ' ') << "trailing space";
    // Chinese runs its words together, so a fragment may drop the space in front.
    if (GetParam().lcid != 2052) {
      EXPECT_EQ(text.front() == ' ', en.front() == ' ') << "leading space";
    }
    EXPECT_EQ(CountPlaceholder(text, "$n"), CountPlaceholder(en, "$n"));
    EXPECT_EQ(CountPlaceholder(text, "$s"), CountPlaceholder(en, "$s"));
  }
  // "x" is replaced by the number of replacements.
  const auto& texts = Load(GetParam().lcid).texts;
  // Exactly one "x" has to stand apart from ASCII letters. If the number is absent, the check is
  // skipped here and the number test reports it.
  if (const auto count = texts.find(13047); count != texts.end()) {
    EXPECT_EQ(CountPlaceholder(count->second, "x"), 1);
  }
}

// GoogleTest accepts only letters, digits and underscores in the generated suffix, so a new
// language name must not contain spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageFile, testing::ValuesIn(kLanguages),
                         [](const auto& test) { return std::string(test.param.name); });

// English texts are used exactly as the design quotes them, misspellings included.
TEST(EnglishTexts, MatchTheQuotedWording) {
  // These are decoded texts: "\t" and "\n" here are a real tab and line break, while the file
  // spells them as escapes.
  const std::pair<int, const char*> kQuoted[] = {
      {11, "Cut\tCtrl+X"},
      {14, "Delete\tDel"},
      {28, "Zoom Out\tCtrl -"},
      {29, "Zoom In\tCtrl +"},
      {33, "Minimize to System Tray"},
      {53, "Swap Sidebar Alignment"},
      {61, "Command Help\tF1"},
      {1007, "All Supported Files (*.ivc; *.ivh; *.ivt; *.gba)"},
      {2011, "ROM is shrunk already."},
      {2012, "Warning! This action cannot be undone.\nContinue?"},
      {4012, "No more recurrences found.\nRestarting search at the beginning."},
      {5010, "Choose the folder which contains your scripts:"},
      {6003, "Choose the folder which contains your script templates:"},
      {9002, "A whole new scripting experience."},
      {10008, "      Newest version: "},
      {10011, "Downloading update for $n..."},
      {10021, "Next >>"},
      {10024, "Updates"},
      {10025, "A configuration download URL was not provided.\nLive Update cannot continue."},
      {13007, "Unknown keyword \""},
      {13009, "\" at line "},
      {13014, "Too less parameters"},
      {13025, " seconds."},
      {17001, "Save IVC/IVH/IVT files automatically every:"},
  };
  const auto& texts = Load(1033).texts;
  for (const auto& [number, quoted] : kQuoted) {
    // Stops before at(), which would throw for a number that is not in the table.
    ASSERT_TRUE(texts.count(number)) << number;
    EXPECT_EQ(texts.at(number), quoted) << number;
  }
}

// The program holds no English of its own: every named text number must have
// its text in the English table, or the user sees an empty caption.
TEST(EnglishTexts, CoverEveryNamedNumber) {
  const std::string header = ReadWholeFile(std::string(KORVEX_SOURCE_DIR) + "/ui_common/ui_texts.h");
  // Group 1 captures the constant's name for the message, group 2 its number. A declaration
  // written in another form, such as with a hexadecimal value, is not matched and so not checked.
  const std::regex constant(R"(constexpr int (k\w+) = (\d+);)");
  const auto& texts = Load(1033).texts;
  int named = 0;
  for (std::sregex_iterator it(header.begin(), header.end(), constant), end; it != end; ++it) {
    ++named;
    EXPECT_TRUE(texts.count(std::stoi((*it)[2]))) << (*it)[1] << " has no English text";
  }
  // Also catches a header that could not be read, since its empty text would yield no matches.
  EXPECT_GT(named, 0) << "no text numbers found in ui_texts.h";
}

// The checks above rely on the reader reporting every malformed line.
TEST(StringFileReader, ReportsMalformedLines) {
  const std::pair<const char*, const char*> kCases[] = {
      {"1\tbad \\q escape\n", "bad escape"},
      {"1\tends in a backslash\\\n", "bad escape"},
      {"1 no tab\n", "no tab"},
      {"x1\ttext\n", "bad number"},
      {"\tno number\n", "bad number"},
      {"2\tb\n1\ta\n", "not ascending"},
      {"1\ta\n1\tb\n", "not ascending"},
      {"1\ta\r\n", "carriage return"},
  };
  for (const auto& [content, error] : kCases) {
    // Each input must give exactly one error, so one flaw may not set off a second message. In the
    // repeated-number case, the second 1 is not greater than the first and is reported once.
    const auto file = ParseStringFile(content);
    ASSERT_EQ(file.errors.size(), 1u) << content;
    EXPECT_NE(file.errors[0].find(error), std::string::npos) << content;
  }
  // The doubled backslashes put the escapes into the input as the file would spell them. The
  // comment and the blank line must be skipped without an error.
  const auto good = ParseStringFile("# comment\n\n7\tA\\tB\\nC\\\\D\n");
  EXPECT_TRUE(good.errors.empty());
  EXPECT_EQ(good.texts.at(7), "A\tB\nC\\D");
  // The first text ends after a lead byte that calls for one more. The second spells "/" in two
  // bytes instead of one. The last mixes valid two-byte and three-byte characters with ASCII.
  EXPECT_FALSE(IsValidUtf8("caf\xC3"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
  EXPECT_TRUE(IsValidUtf8("Pok\xC3\xA9mon \xE4\xB8\xAD"));
}

}  // namespace
}  // namespace korvex::strings_test
