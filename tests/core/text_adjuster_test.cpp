#include "core/text_adjuster.h"

#include <gtest/gtest.h>

#include <set>

#include "core/text_width.h"
#include "core/windows1252.h"

namespace korvex {
namespace {

std::u32string U(std::string_view utf8) {
  return FromUtf8(utf8);
}

// The box after typing `text` in one go (a paste with the caret at its end).
std::string Wrapped(std::string_view text, int limit = kDefaultTextLimit) {
  TextAdjuster adjuster;
  adjuster.SetLimit(limit);
  adjuster.TakeText(U(text), U(text).size());
  return ToUtf8(adjuster.Text());
}

std::string Converted(std::string_view text, int limit = kDefaultTextLimit) {
  return ToUtf8(WrapAndConvert(U(text), limit));
}

std::vector<std::string> Lines(const std::u32string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find(U'\n', begin)) != std::u32string::npos; begin = end + 1)
    lines.push_back(ToUtf8(text.substr(begin, end - begin)));
  lines.push_back(ToUtf8(text.substr(begin)));
  return lines;
}

TEST(ShortFormTable, HoldsOneHundredThirtyFiveDistinctPairs) {
  const auto table = ShortFormTable();
  ASSERT_EQ(table.size(), 135u);
  std::set<std::u32string_view> brackets;
  std::set<std::u32string_view> shown;
  for (const ShortForm& form : table) {
    brackets.insert(form.bracket);
    shown.insert(form.shown);
    EXPECT_EQ(form.bracket.front(), U'[');
    EXPECT_EQ(form.bracket.back(), U']');
    EXPECT_EQ(form.shown.front(), U'$');
  }
  EXPECT_EQ(brackets.size(), 135u);
  EXPECT_EQ(shown.size(), 135u);
  EXPECT_EQ(ToUtf8(table[8].bracket), "[Ké]");
  EXPECT_EQ(ToUtf8(table[34].shown), "$otherleader");
  EXPECT_EQ(ToUtf8(table[134].bracket), "[transp2_emt]");
}

TEST(TextAdjusterWrap, BreaksLinesAtTheLimit) {
  struct Case {
    std::string typed;
    int limit;
    std::string box;
  };
  const std::string word45(45, 'w');
  const Case cases[] = {
      {"short line", 34, "short line"},
      // A word longer than the limit is cut hard, nothing lost.
      {word45, 34, std::string(34, 'w') + "\n" + std::string(11, 'w')},
      {std::string(25, 'a'), 10, "aaaaaaaaaa\naaaaaaaaaa\naaaaa"},
      // The space at the break goes, and the spaces before it.
      {"aaaa bb   cccc", 10, "aaaa bb\ncccc"},
      {"aaaa bbbb   cccc", 10, "aaaa bbbb\n  cccc"},
      // The 34th character is the last space: a 33-character line and the rest.
      {std::string(33, 'x') + " " + std::string(11, 'y'), 34,
       std::string(33, 'x') + "\n" + std::string(11, 'y')},
      // Each line of a paragraph text on its own; empty lines stay.
      {"one two three four\n\nfive six seven", 10, "one two\nthree four\n\nfive six\nseven"},
      // A leading space as the only one leaves an empty line.
      {" " + std::string(12, 'z'), 10, "\nzzzzzzzzzz\nzz"},
      // Bracket texts show as short forms and count as such.
      {"Hi [player]!", 34, "Hi $player!"},
      {"[Lv][PK][MN][otherlegend][limegreen_em]", 40, "$Lv$PK[MN][otherlegend][limegreen_em]"},
      {"[[player]] [player", 34, "[$player] [player"},
      // A hard cut never splits a short form; one longer than the limit stays whole.
      {"abcdefg[player]xyz", 10, "abcdefg\n$playerxyz"},
      {"[otherteamleader]abc", 10, "$otherleader\nabc"},
      {"[otherteamleader]", 10, "$otherleader"},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrapped(c.typed, c.limit), c.box) << c.typed;
}

TEST(TextAdjusterWrap, EveryLineFitsHoweverLongThePaste) {
  // Far beyond what a fixed number of sweeps could break: every line fits and
  // the box keeps its first 999 characters.
  std::string paste;
  for (int i = 0; paste.size() < 100000; ++i) paste += (i % 7 == 0) ? " " : "abc[player]";
  for (int limit : {10, 34, 40}) {
    TextAdjuster adjuster;
    adjuster.SetLimit(limit);
    adjuster.TakeText(U(paste), 0);
    EXPECT_EQ(adjuster.Text().size(), kMaxAdjusterText);
    for (const std::string& line : Lines(adjuster.Text()))
      EXPECT_LE(FromUtf8(line).size(), static_cast<std::size_t>(limit));
  }
  // Brackets that never close, or close far away, stay plain text.
  EXPECT_EQ(Wrapped(std::string(30, '[') + "]", 40), std::string(30, '[') + "]");
  EXPECT_EQ(Wrapped("[[player] [[K]]", 40), "[$player [$K]");
  TextAdjuster uncut(std::u32string::npos);
  uncut.SetLimit(10);
  uncut.TakeText(std::u32string(999, U'q'), 0);
  const std::vector<std::string> lines = Lines(uncut.Text());
  ASSERT_EQ(lines.size(), 100u);
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), i < 99 ? 10u : 9u);
}

TEST(TextAdjusterWrap, TheCaretFollowsItsCharacter) {
  TextAdjuster adjuster;
  adjuster.SetLimit(10);
  // Typing the last letter of "world" pushes the word to the next line.
  adjuster.TakeText(U"hello worl", 10);
  adjuster.TakeText(U"hello world", 11);
  EXPECT_EQ(ToUtf8(adjuster.Text()), "hello\nworld");
  EXPECT_EQ(adjuster.Caret(), 11u);
  EXPECT_EQ(adjuster.CaretLineLength(), 5);
  // A bracket text closed before the caret shrinks, the caret stays after it.
  adjuster.Clear();
  adjuster.TakeText(U"a[player] b", 9);
  EXPECT_EQ(ToUtf8(adjuster.Text()), "a$player b");
  EXPECT_EQ(adjuster.Caret(), 8u);
  adjuster.SetCaretToEnd();
  adjuster.TakeText(U"a$player bc", 2);
  EXPECT_EQ(adjuster.Caret(), 11u);
}

TEST(TextAdjusterConvert, BuildsTheStringLine) {
  struct Case {
    std::string typed;
    std::string line;
  };
  const Case cases[] = {
      {"One", "= One"},
      {"One\n\nTwo", "= One\\pTwo"},
      {"a\nb\n\nc", "= a\\nb\\pc"},
      {"a\nb\nc\nd", "= a\\nb\\lc\\ld"},
      {"a\nb\nc\nd\n\ne", "= a\\nb\\lc\\ld\\pe"},
      // Three breaks: the next paragraph starts with an empty line.
      {"a\n\n\nb", "= a\\p\\nb"},
      // An empty last paragraph: the line ends in the paragraph before it.
      {"a\n\n", "= a\\p"},
      {"a\n\n\n\nb", "= a\\p\\pb"},
      {"  padded  \n  lines ", "= padded\\nlines"},
      {"Hi [player]! Got [Lv] 5?", "= Hi [player]! Got [Lv] 5?"},
      {"[MN] and [otherlegend] and [limegreen_em]",
       "= [MN] and [otherlegend] and\\n[limegreen_em]"},
      {"Ké [Ké] $K", "= Ké [Ké] [K]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Converted(c.typed), c.line) << c.typed;
  EXPECT_EQ(Converted("Hello there, this is a long message for you", 20),
            "= Hello there, this\\nis a long message\\lfor you");
}

TEST(TextAdjusterConvert, EveryShortFormComesBackAsTyped) {
  // Each pair followed by letters (which may extend its short form into
  // another one), and by every other pair.
  const auto table = ShortFormTable();
  const std::u32string tails[] = {U"2", U"t", U"leader", U"é", U"e", U"r2", U"ft2", U"et"};
  for (const ShortForm& form : table) {
    for (const std::u32string& tail : tails) {
      const std::u32string typed = std::u32string(form.bracket) + tail;
      EXPECT_EQ(WrapAndConvert(typed, 40), U"= " + typed) << ToUtf8(typed);
    }
    for (const ShortForm& next : table) {
      const std::u32string typed = std::u32string(form.bracket) + std::u32string(next.bracket);
      ASSERT_EQ(WrapAndConvert(typed, 40), U"= " + typed) << ToUtf8(typed);
    }
  }
}

TEST(TextAdjusterConvert, ShortFormsKeepTheirMeaningThroughEdits) {
  TextAdjuster adjuster;
  adjuster.TakeText(U"[team]", 6);
  ASSERT_EQ(ToUtf8(adjuster.Text()), "$team");
  adjuster.TakeText(U"$teamleader", 11);  // "leader" typed after it
  EXPECT_EQ(ToUtf8(adjuster.StringLine()), "= [team]leader");
  adjuster.TakeText(U"x$teamleader", 1);  // "x" typed before it
  EXPECT_EQ(ToUtf8(adjuster.StringLine()), "= x[team]leader");
  // An edit inside a short form makes it plain text; a whole one typed
  // stands for its bracket text.
  adjuster.TakeText(U"x$tamleader", 3);
  EXPECT_EQ(ToUtf8(adjuster.StringLine()), "= x$tamleader");
  adjuster.TakeText(U"x$teamleader", 4);
  EXPECT_EQ(ToUtf8(adjuster.StringLine()), "= x[teamleader]");
  // "$" typed before "$K" is not the start of "[$]".
  adjuster.Clear();
  adjuster.TakeText(U"[K]", 3);
  adjuster.TakeText(U"$$K", 1);
  EXPECT_EQ(ToUtf8(adjuster.StringLine()), "= $[K]");
}

TEST(TextAdjusterConvert, CutsAndTrimsLinesAndDisablesNothingItNeeds) {
  TextAdjuster adjuster;
  adjuster.SetLimit(10);
  adjuster.TakeText(U"  one  \n\n two", 0);
  EXPECT_EQ(ToUtf8(adjuster.Convert()), "= one\\ptwo");
  EXPECT_EQ(ToUtf8(adjuster.Text()), "one\n\ntwo");
  // No cut: a long output keeps all its bracket texts.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "[m] ";
  adjuster.SetLimit(40);
  adjuster.Clear();
  adjuster.TakeText(U(many), 0);
  const std::u32string line = adjuster.Convert();
  EXPECT_GT(line.size(), 1024u);
  std::size_t found = 0;
  for (std::size_t at = line.find(U"[m]"); at != std::u32string::npos;
       at = line.find(U"[m]", at + 1))
    ++found;
  EXPECT_EQ(found, 300u);
}

// The hint measures a line as the game draws it: a short form counts as the
// text code it stands for, not as its characters; the wrap still counts columns.
TEST(TextAdjusterWidth, MeasuresTheLineAtAPositionWithItsTextCodes) {
  TextAdjuster adjuster;
  adjuster.TakeText(U("Hi [player], here is $5.\n\n[Lv] up"), 0);
  ASSERT_EQ(adjuster.Text(), U("Hi $player, here is $5.\n\n$Lv up"));
  for (GameFamily family : {GameFamily::kFireRedLeafGreen, GameFamily::kEmerald}) {
    EXPECT_EQ(adjuster.LineWidth(0, family), TextLineWidth(U"Hi [player], here is $5.", family));
    EXPECT_EQ(adjuster.LineWidth(23, family), adjuster.LineWidth(0, family));
    EXPECT_EQ(adjuster.LineWidth(24, family), 0);  // the empty line between boxes
    EXPECT_EQ(adjuster.LineWidth(28, family), TextLineWidth(U"[Lv] up", family));
    EXPECT_EQ(adjuster.LineWidth(999, family), adjuster.LineWidth(28, family));
  }
  EXPECT_NE(adjuster.LineWidth(0, GameFamily::kEmerald),
            TextLineWidth(U"Hi $player, here is $5.", GameFamily::kEmerald));
}

TEST(TextAdjusterLimit, TheLimitBoxFollowsItsRules) {
  struct Case {
    int limit;
    std::string typed;
    std::string box;
    int new_limit;
    bool reflow;
  };
  const Case cases[] = {
      {34, "", "", 34, false},     {34, "5", "5", 34, false},   {34, "55", "40", 40, true},
      {34, "20", "20", 20, true},  {34, "34", "34", 34, false}, {34, "ab", "34", 34, false},
      {20, "4x", "20", 20, false}, {34, "09", "09", 34, false},
  };
  for (const Case& c : cases) {
    TextAdjuster adjuster;
    adjuster.SetLimit(c.limit);
    const LimitBoxResult result = adjuster.EditLimitBox(U(c.typed));
    EXPECT_EQ(ToUtf8(result.box), c.box) << c.typed;
    EXPECT_EQ(adjuster.Limit(), c.new_limit) << c.typed;
    EXPECT_EQ(result.reflow, c.reflow) << c.typed;
  }
  TextAdjuster adjuster;
  adjuster.EditLimitBox(U"5");
  const LimitBoxResult left = adjuster.LeaveLimitBox(U"5");
  EXPECT_EQ(ToUtf8(left.box), "10");
  EXPECT_EQ(adjuster.Limit(), 10);
  EXPECT_TRUE(left.reflow);
  EXPECT_EQ(ToUtf8(adjuster.LeaveLimitBox(U"").box), "10");
}

TEST(TextAdjusterLimit, ReflowJoinsParagraphsAndWrapsAgain) {
  TextAdjuster adjuster;
  adjuster.TakeText(U"The first box\nhas two lines\n\nThe second [player]", 0);
  adjuster.EditLimitBox(U"20");
  adjuster.Reflow();
  EXPECT_EQ(ToUtf8(adjuster.Text()), "The first box has\ntwo lines The\nsecond $player");
  EXPECT_EQ(ToUtf8(adjuster.StringLine()), "= The first box has\\ntwo lines The\\lsecond [player]");
  // Without any space the broken word joins up again.
  TextAdjuster word;
  word.SetLimit(10);
  word.TakeText(U(std::string(15, 'w')), 0);
  word.EditLimitBox(U"20");
  word.Reflow();
  EXPECT_EQ(ToUtf8(word.Text()), std::string(15, 'w'));
}

TEST(TextAdjusterRules, CountColoursTypedKeysAndStringLines) {
  const std::pair<int, CountColour> colours[] = {
      {0, CountColour::kGreen},   {16, CountColour::kGreen}, {17, CountColour::kOrange},
      {24, CountColour::kOrange}, {25, CountColour::kRed},   {40, CountColour::kRed}};
  for (auto [count, colour] : colours) EXPECT_EQ(CountColourFor(count, 34), colour) << count;

  EXPECT_EQ(ClassifyTypedCharacter(U' ', U'a', 34, 34), TypedKey::kNewLine);
  EXPECT_EQ(ClassifyTypedCharacter(U' ', U'a', 33, 34), TypedKey::kAccept);
  EXPECT_EQ(ClassifyTypedCharacter(U']', U'[', 3, 34), TypedKey::kRefuse);
  EXPECT_EQ(ClassifyTypedCharacter(U']', U'x', 3, 34), TypedKey::kAccept);
  EXPECT_EQ(ClassifyTypedCharacter(U'a', U'x', 35, 34), TypedKey::kRefuseAndWrap);
  EXPECT_EQ(ClassifyTypedCharacter(U'a', U'x', 34, 34), TypedKey::kAccept);

  const std::pair<std::string, std::optional<std::string>> lines[] = {
      {"= Hello\\pWorld", "Hello\n\nWorld"},
      {"= a\\nb\\Lc\\Pd\\xe", "a\nb\nc\n\nd\\xe"},
      {"= x", "x"},
      {"= ", std::nullopt},
      {"=x y", std::nullopt},
      {"msgbox @t", std::nullopt},
  };
  for (const auto& [line, text] : lines) {
    const auto got = AdjusterTextFromStringLine(U(line));
    ASSERT_EQ(got.has_value(), text.has_value()) << line;
    if (got) {
      EXPECT_EQ(ToUtf8(*got), *text) << line;
    }
  }
}

}  // namespace
}  // namespace korvex
