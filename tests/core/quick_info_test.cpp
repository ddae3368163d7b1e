// What the quick-info box does on each key let go in the text box.
#include "core/quick_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvex {
namespace {

using Fill = QuickInfoStep::Fill;
using Key = QuickInfoKey;
using Lines = std::vector<std::string>;

// Rows are independent of each other, because the visible flag and the last command word are
// passed in and not remembered between calls. The switch, the last argument, is on for every row.
TEST(QuickInfoTest, DecisionTable) {
  struct Case {
    const char* what;
    std::string line;
    Key key;
    bool visible;
    // Compared with the first word of the line: when the box is visible for "msgbox" and the line
    // now starts with "setvar", the step asks to hide.
    std::string last_word;
    // Not the opposite of fill. The row "changed word, shown again" expects hide together with
    // kShow in the same step.
    bool hide;
    Fill fill;
    Lines lines;  // checked when not empty
    // Counted from 0, with -1 for no bold line. In the rows that bold a line it equals the number
    // of spaces minus one: "msgbox @he" has one space and gives 0, "setvar 0x8000 " has two and
    // gives 1.
    int bold;
  };
  // Its two entries set the limit for the msgbox rows. "msgbox @hello 0x6 " has three spaces, so
  // the index would be 2, past the last entry, and the step turns to kNoBold with the same lines.
  const Lines msgbox = {"Pointer to load into memory", "Message type"};
  const std::vector<Case> cases = {
      {"msgbox and a space", "msgbox ", Key::kSpace, false, "", false, Fill::kShow, msgbox, 0},
      {"second parameter", "msgbox @hello ", Key::kSpace, true, "msgbox", false, Fill::kShow,
       msgbox, 1},
      {"third word: more words than parameters", "msgbox @hello 0x6 ", Key::kSpace, true, "msgbox",
       false, Fill::kNoBold, msgbox, -1},
      {"upper case command word", "MSGBOX ", Key::kSpace, false, "", false, Fill::kShow, msgbox, 0},
      {"message is msgbox", "message ", Key::kSpace, false, "", false, Fill::kShow, msgbox, 0},
      {"command without parameters",
       "lock ",
       Key::kSpace,
       false,
       "",
       false,
       Fill::kShow,
       {"No parameters required"},
       0},
      {"directive, lower-cased",
       "#ORG ",
       Key::kSpace,
       false,
       "",
       false,
       Fill::kShow,
       {"Static/dynamic offset"},
       0},
      {"database parameters",
       "setvar 0x8000 ",
       Key::kSpace,
       false,
       "",
       false,
       Fill::kShow,
       {"Variable A", "Value to set A to"},
       1},
      {"borrowed lines",
       "if 0x1 ",
       Key::kSpace,
       false,
       "",
       false,
       Fill::kShow,
       {"Condition", "[call, gosub / goto, jump]", "Pointer to continue from"},
       1},
      {"wildbattle",
       "wildbattle ",
       Key::kSpace,
       false,
       "",
       false,
       Fill::kShow,
       {"Pok\xC3\xA9mon species to battle", "Level of the Pok\xC3\xA9mon", "Item # to be held"},
       0},
      {"script name of 0x5C", "trnbattle ", Key::kSpace, false, "", false, Fill::kShow, {}, 0},
      {"two spaces give an empty word",
       "setvar  ",
       Key::kSpace,
       false,
       "",
       false,
       Fill::kShow,
       {},
       1},
      {"line starting with a space",
       " msgbox ",
       Key::kSpace,
       true,
       "msgbox",
       true,
       Fill::kNone,
       {},
       -1},
      {"unknown word", "hello ", Key::kSpace, true, "msgbox", true, Fill::kNone, {}, -1},
      {"no space yet", "msgbox", Key::kSpace, true, "msgbox", true, Fill::kNone, {}, -1},
      {"empty line", "", Key::kSpace, true, "", true, Fill::kNone, {}, -1},
      {"letters while hidden",
       "msgbox @he",
       Key::kLetter,
       false,
       "msgbox",
       false,
       Fill::kNone,
       {},
       -1},
      {"letters while shown", "msgbox @he", Key::kLetter, true, "msgbox", false, Fill::kShow,
       msgbox, 0},
      {"backspace while shown",
       "setvar 0x8000 ",
       Key::kBackspace,
       true,
       "setvar",
       false,
       Fill::kShow,
       {},
       1},
      {"backspace while hidden",
       "setvar 0x8000 ",
       Key::kBackspace,
       false,
       "setvar",
       false,
       Fill::kNone,
       {},
       -1},
      {"changed command word",
       "setvar 0x8000 1 2",
       Key::kLetter,
       true,
       "msgbox",
       true,
       Fill::kNoBold,
       {},
       -1},
      {"changed word, shown again",
       "setvar x",
       Key::kLetter,
       true,
       "msgbox",
       true,
       Fill::kShow,
       {},
       0},
      {"enter hides", "msgbox ", Key::kEnter, true, "msgbox", true, Fill::kNone, {}, -1},
      {"escape hides", "msgbox ", Key::kEscape, true, "msgbox", true, Fill::kNone, {}, -1},
      {"arrow hides", "msgbox ", Key::kArrow, true, "msgbox", true, Fill::kNone, {}, -1},
      {"other keys leave it", "msgbox 1", Key::kOther, true, "msgbox", false, Fill::kNone, {}, -1},
      {"1024 spaces",
       std::string(1024, ' '),
       Key::kSpace,
       true,
       "msgbox",
       true,
       Fill::kNone,
       {},
       -1},
  };
  for (const Case& c : cases) {
    const QuickInfoStep step = DecideQuickInfo(c.line, c.key, c.visible, c.last_word, true);
    EXPECT_EQ(step.hide, c.hide) << c.what;
    EXPECT_EQ(step.fill, c.fill) << c.what;
    // A row with {} makes no claim about the lines. "trnbattle " for instance expects kShow and
    // bold 0, and passes whatever lines come with them.
    if (!c.lines.empty()) {
      EXPECT_EQ(step.lines, c.lines) << c.what;
    }
    EXPECT_EQ(step.bold, c.bold) << c.what;
    // The table has no column for the command word, so a step that shows is checked just for
    // naming one.
    if (c.fill == Fill::kShow) {
      EXPECT_FALSE(step.command_word.empty()) << c.what;
    }
  }
}

// Both calls repeat inputs that give kShow in the table. With the switch off the fill drops to
// kNone, while hide survives, so a box that is already open still closes when its command word
// changes.
TEST(QuickInfoTest, SwitchedOffShowsNothingButStillHides) {
  QuickInfoStep step = DecideQuickInfo("msgbox ", Key::kSpace, false, "", false);
  EXPECT_EQ(step.fill, Fill::kNone);
  step = DecideQuickInfo("setvar x", Key::kLetter, true, "msgbox", false);
  EXPECT_TRUE(step.hide);
  EXPECT_EQ(step.fill, Fill::kNone);
}

TEST(QuickInfoTest, OnlyTheFirst1024CharactersCount) {
  // The position typed is counted on the first 1024 characters only.
  std::string line = "setvar 0x8000";
  // Pads the 13 characters with 'a' up to the limit, which lengthens the second word and leaves a
  // single space within the first 1024 characters.
  line.resize(1024, 'a');
  // These four spaces lie past the limit. Were they counted, the line would have five spaces and
  // index 4, beyond the two parameters of setvar, and the fill would be kNoBold.
  line += "    ";
  const QuickInfoStep step = DecideQuickInfo(line, Key::kSpace, false, "", true);
  EXPECT_EQ(step.fill, Fill::kShow);
  EXPECT_EQ(step.bold, 0);
}

// Asks for the lines by command word alone, without a typed line or a key.
TEST(QuickInfoTest, DatabaseCommandsWinOverTheTable) {
  // "cmdd3" and "cmdd4" are not database names; the table has them.
  EXPECT_EQ(QuickInfoLines("cmdd3"), (Lines{"Unknown"}));
  EXPECT_EQ(QuickInfoLines("cmdd4"), (Lines{"No parameters required"}));
  // cmdd5 is a database command.
  EXPECT_EQ(QuickInfoLines("cmdd5"), (Lines{"???"}));
  // The '#' belongs to the name that is looked up.
  EXPECT_EQ(QuickInfoLines("#raw"), (Lines{"Raw data [/ raw type]", "[...]"}));
  // The same as the lines of "if" in the decision table, less the leading "Condition".
  EXPECT_EQ(QuickInfoLines("else"),
            (Lines{"[call, gosub / goto, jump]", "Pointer to continue from"}));
  EXPECT_EQ(QuickInfoLines("giveitem2"),
            (Lines{"Item # to add", "Quantity", "Sappy song # to play"}));
  // The lookup is case-sensitive and gives an empty optional here. "MSGBOX " still works in the
  // decision table, so DecideQuickInfo has to lower the word before looking it up.
  EXPECT_FALSE(QuickInfoLines("MSGBOX").has_value());
}

// A game note is no parameter: typing one word too many never makes it bold.
TEST(QuickInfoTest, GameNotesStandApartFromTheParameters) {
  const std::string note =
      "In the games this command sets the trainer's flag; the name is kept for existing scripts.";
  QuickInfoStep step = DecideQuickInfo("cleartrainerflag ", Key::kSpace, false, "", true);
  EXPECT_EQ(step.fill, Fill::kShow);
  EXPECT_EQ(step.lines, (Lines{"Trainer #"}));
  EXPECT_EQ(step.bold, 0);
  EXPECT_EQ(step.notes, (Lines{note}));
  // Two spaces give index 1, past the single parameter. If the note were stored among the lines,
  // index 1 would land on it and make it bold.
  step = DecideQuickInfo("cleartrainerflag 0x1 ", Key::kSpace, true, "cleartrainerflag", true);
  EXPECT_EQ(step.fill, Fill::kNoBold);
  EXPECT_EQ(step.notes, (Lines{note}));
  // A command without a note gives an empty list.
  EXPECT_EQ(DecideQuickInfo("setvar ", Key::kSpace, false, "", true).notes, Lines{});
}

// The second argument sets the form of the text. For 12 and 9999 the first argument is padded to
// four digits; for 10000 and 123456 it is not shown at all, and zeros stand in its place, one
// fewer than the second argument has digits.
TEST(QuickInfoTest, GutterText) {
  EXPECT_EQ(QuickInfoGutterText(7, 12), "0007");
  EXPECT_EQ(QuickInfoGutterText(9999, 9999), "9999");
  EXPECT_EQ(QuickInfoGutterText(12, 10000), "0000");
  EXPECT_EQ(QuickInfoGutterText(12, 123456), "00000");
}

}  // namespace
}  // namespace korvex
