// Completion and hover on single script lines, as the editor and the language
// server ask for them.
#include "compiler/language_assist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvex {
namespace {

using Kind = CompletionKind;

// Symbols handed to Completions for the table's rows. The mix lets a row tell positions apart:
// after `goto` the labels are wanted, after `setvar` the defines. The alias `hero` has a symbol
// kind of its own but is expected back as Kind::kDefine.
std::vector<Symbol> SampleSymbols() {
  return {
      {.name = "@main", .kind = SymbolKind::kLabel, .file = "", .line = 2, .detail = "script"},
      {.name = "@mart", .kind = SymbolKind::kLabel, .file = "", .line = 9, .detail = "mart"},
      {.name = "maxval", .kind = SymbolKind::kDefine, .file = "", .line = 1, .detail = "0x20"},
      {.name = "lastresult", .kind = SymbolKind::kDefine, .file = "std.ivh", .detail = "0x800d"},
      // A second definition of a name: the first one is what the compile uses.
      {.name = "maxval", .kind = SymbolKind::kDefine, .file = "other.ivh", .detail = "0x99"},
      {.name = "hero", .kind = SymbolKind::kAlias, .file = "", .line = 3, .detail = "0x1"},
  };
}

// Matches the label exactly, case included, and stops at the first hit, so a duplicate stays
// unseen here. The pointer leads into the list and is good only while that list lives unchanged.
const Completion* Find(const std::vector<Completion>& list, const std::string& label) {
  auto it =
      std::find_if(list.begin(), list.end(), [&](const Completion& c) { return c.label == label; });
  return it == list.end() ? nullptr : &*it;
}

TEST(LanguageAssistTest, CompletionTable) {
  struct Expected {
    std::string label;
    Kind kind;
    std::string detail;  // checked when not empty
  };
  // One line with the cursor in it. The offered entries are a minimum and further ones may come
  // back, except that an empty `offered` demands an empty list.
  struct Case {
    const char* what;
    std::string line;
    int column;
    std::vector<Expected> offered;
    std::vector<std::string> not_offered;
  };
  // The column counts the characters before the cursor. In "msgbox @hello 0x6" column 3 leaves
  // "msg", so the rest of the line must not matter; in "goto @m ' goto @m" column 17 is the line's
  // end, inside the comment, where even a well-formed label prefix gets no offer.
  const std::vector<Case> cases = {
      {"macro word with its parameters",
       "msg",
       3,
       {{"msgbox", Kind::kMacro, "Pointer to load into memory, Message type"}},
       {"message", "goto"}},
      {"directive", "#or", 3, {{"#org", Kind::kDirective, "Static/dynamic offset"}}, {"#dynamic"}},
      {"directive sharing a plain word's parameters",
       "#auto",
       5,
       {{"#autobank", Kind::kDirective, "On/Off"}},
       {}},
      {"upper case typing, lower case names",
       "GOT",
       3,
       {{"goto", Kind::kCommand, ""}, {"gotostd", Kind::kCommand, ""}},
       {"call", "@main"}},
      {"command without parameters",
       "nop",
       3,
       {{"nop", Kind::kCommand, "No parameters required"}},
       {}},
      {"a database name the compiler also expands is one command",
       "trainerb",
       8,
       {{"trainerbattle", Kind::kCommand, ""}},
       {}},
      {"only the part before the column counts",
       "msgbox @hello 0x6",
       3,
       {{"msgbox", Kind::kMacro, ""}},
       {"@main"}},
      {"labels after the statement word",
       "goto @ma",
       8,
       {{"@main", Kind::kLabel, "script"}, {"@mart", Kind::kLabel, "mart"}},
       {"maxval", "msgbox"}},
      {"defines and aliases, the first definition winning",
       "setvar MA",
       9,
       {{"maxval", Kind::kDefine, "0x20"}},
       {"@main", "lastresult"}},
      {"every symbol for an empty parameter",
       "setvar ",
       7,
       {{"lastresult", Kind::kDefine, "0x800d"}, {"hero", Kind::kDefine, "0x1"}},
       {"msgbox"}},
      {"column past the end is the end", "#org @m", 99, {{"@main", Kind::kLabel, ""}}, {}},
      {"after a line comment", "goto @m ' goto @m", 17, {}, {"@main"}},
      {"after a semicolon comment", "; msg", 5, {}, {"msgbox"}},
      {"in a text line", "= msg", 5, {}, {"msgbox"}},
  };
  const std::vector<Symbol> symbols = SampleSymbols();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Completion> list = Completions(c.line, c.column, symbols);
    for (const Expected& e : c.offered) {
      const Completion* found = Find(list, e.label);
      // Stops the whole table rather than one row, because the checks below dereference the
      // pointer.
      ASSERT_NE(found, nullptr) << e.label;
      EXPECT_EQ(found->kind, e.kind) << e.label;
      // The inserted text is the full name in its own case, not the missing tail: typing "GOT"
      // inserts "goto".
      EXPECT_EQ(found->insert_text, e.label);
      if (!e.detail.empty()) {
        EXPECT_EQ(found->detail, e.detail) << e.label;
      }
      // Find would hide a repeat. `maxval`, defined twice, and `trainerbattle`, known from two
      // sources, are the rows where one could appear.
      EXPECT_EQ(std::count_if(list.begin(), list.end(),
                              [&](const Completion& x) { return x.label == e.label; }),
                1)
          << e.label << " offered twice";
    }
    for (const std::string& label : c.not_offered) EXPECT_EQ(Find(list, label), nullptr) << label;
    // Naming a few words that must be absent is not enough in comments and text lines, so these
    // rows require that nothing at all comes back.
    if (c.offered.empty()) {
      EXPECT_TRUE(list.empty());
    }
  }
}

TEST(LanguageAssistTest, EmptyStatementOffersEveryWordSorted) {
  const std::vector<Completion> list = Completions("", 0, {});
  for (const char* word : {"nop", "#org", "#include", "msgbox", "if", "giveitem", "waitstate"})
    EXPECT_NE(Find(list, word), nullptr) << word;
  EXPECT_GT(list.size(), 227u);  // every database command and the compiler's own words
  // Plain string order puts "#org" before "giveitem", since "#" sorts before letters. Equal
  // neighbours would pass too, so this shows order but not uniqueness.
  EXPECT_TRUE(
      std::is_sorted(list.begin(), list.end(),
                     [](const Completion& a, const Completion& b) { return a.label < b.label; }));
}

TEST(LanguageAssistTest, HoverTable) {
  struct Case {
    const char* what;
    std::string line;
    int column;
    std::optional<std::string> starts_with;  // nullopt: no hover
    // An empty string is found in any text, so rows that leave this empty check only the
    // beginning.
    std::string contains;
  };
  // A column just behind a word still belongs to it: "LOADPOINTER" has 11 letters and column 11
  // gives its card. Parameters give no hover, even where the statement word has a card.
  const std::vector<Case> cases = {
      {"database command card", "loadpointer 0x0 @x", 3, "0x0F - loadpointer",
       "Pointer to load into memory"},
      {"upper case, column at the word's end", "LOADPOINTER 0x0 @x", 11, "0x0F - loadpointer", ""},
      {"macro card", "msgbox @x 0x6", 0, "msgbox", "Message type"},
      {"directive lines", "#org @main", 2, "#org\nStatic/dynamic offset", ""},
      {"a plain word's lines for the directive", "#autobank off", 1, "#autobank\nOn/Off", ""},
      {"trnbattle is trainerbattle", "trnbattle 0x0", 4, "0x5C - trainerbattle", ""},
      {"on a parameter", "msgbox @x 0x6", 8, std::nullopt, ""},
      {"on the space after a parameter", "msgbox @x ", 10, std::nullopt, ""},
      {"unknown word", "frobnicate 1", 3, std::nullopt, ""},
      {"commented out", "'msgbox @x", 3, std::nullopt, ""},
      {"empty line", "", 0, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> text = HoverText(c.line, c.column);
    // Both sides must agree on whether there is a hover. Only then is it sound to read
    // `starts_with` below, as a present text implies a present expectation.
    ASSERT_EQ(text.has_value(), c.starts_with.has_value()) << text.value_or("");
    if (!text) continue;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text->rfind(*c.starts_with, 0), 0u) << *text;
    EXPECT_NE(text->find(c.contains), std::string::npos) << *text;
    EXPECT_NE(text->back(), '\n');
  }
}

// A span runs from its first character to one past its last. In "msgbox @x" the words cover 0 to 6
// and 7 to 9, so column 6 is still on the first word.
TEST(LanguageAssistTest, WordSpans) {
  EXPECT_EQ(WordAt("msgbox @x", 0)->end, 6);
  EXPECT_EQ(WordAt("msgbox @x", 6)->start, 0);  // just after the word
  EXPECT_EQ(WordAt("msgbox @x", 8)->start, 7);
  EXPECT_FALSE(WordAt("msgbox  @x", 7));  // between two spaces
  EXPECT_FALSE(WordAt("", 0));
}

}  // namespace
}  // namespace korvex
