// The reference cards of the Command Help window and korvex-cli command.
#include "core/command_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvex {
namespace {

// For commands the list index equals the opcode, so 0 to 226 are commands, 227 is the separator
// and 228 to 234 are the seven macros: 227 + 1 + 7 = 235. Adding a command would shift the
// separator and each macro index used in these tests.
TEST(CommandHelpTest, ListHoldsTheCommandsTheSeparatorAndTheMacros) {
  const std::vector<std::string>& entries = HelpEntries();
  ASSERT_EQ(entries.size(), 235u);
  EXPECT_EQ(entries[0], "nop");
  EXPECT_EQ(entries[0x0F], "loadpointer");
  EXPECT_EQ(entries[0x5C], "trainerbattle");
  EXPECT_EQ(entries[226], "bufferitems2");
  EXPECT_EQ(HelpSeparatorEntry(), 227);
  EXPECT_EQ(entries[227], "--------");
  const std::vector<std::string> macros(entries.begin() + 228, entries.end());
  EXPECT_EQ(macros, (std::vector<std::string>{"msgbox", "giveitem", "giveitem2", "giveitem3",
                                              "wildbattle", "wildbattle2", "registernav"}));
  // The separator is a list entry without a card, so it gives the same empty result as an index
  // outside the list.
  EXPECT_FALSE(HelpCardForEntry(227).has_value());
  EXPECT_FALSE(HelpCardForEntry(-1).has_value());
  EXPECT_FALSE(HelpCardForEntry(235).has_value());
}

TEST(CommandHelpTest, CardsOfCommandsAndMacros) {
  // An empty description or parameters field means that this part of the card is not compared. The
  // command line and the needed bytes are checked in each row.
  struct Case {
    std::string name;
    std::string command_line;
    std::string description;
    std::string needed_bytes;
    std::string parameters;
  };
  // The accented letter is expected as the two bytes C3 A9, its UTF-8 form, although the database
  // holds it as the single byte E9. For a macro the needed bytes are more than its parameters
  // suggest: msgbox takes a pointer and a byte, 5 bytes together, but its card says 8.
  const std::vector<Case> cases = {
      {"loadpointer", "0x0F - loadpointer",
       "Loads a pointer into the script RAM so other commands can use it.", "Needed Bytes: 6",
       "Parameters:\n - [Byte] Memory bank to use\n - [Pointer] Pointer to load into memory"},
      {"end", "0x02 - end", "Ends the execution of the script.", "Needed Bytes: 1",
       "No parameters required."},
      // Leftover data in an unused slot is no parameter.
      {"waitfanfare", "0x32 - waitfanfare", "", "Needed Bytes: 1", "No parameters required."},
      {"givepokemon", "0x79 - givepokemon", "Gives the player a Pok\xC3\xA9mon.",
       "Needed Bytes: 15", ""},
      // What the games do, where it is not what the name or the table says.
      {"cleartrainerflag", "0x61 - cleartrainerflag",
       "Marks a trainer as beaten, so that it does not battle again.\nGame note: In the games "
       "this command sets the trainer's flag; the name is kept for existing scripts.",
       "Needed Bytes: 3", ""},
      {"settrainerflag", "0x62 - settrainerflag",
       "Marks a trainer as not beaten, so that it battles again.\nGame note: In the games this "
       "command clears the trainer's flag; the name is kept for existing scripts.",
       "Needed Bytes: 3", ""},
      {"cmd2c", "0x2C - cmd2c",
       "This command is currently under investigation. No detailed information is available at "
       "this time.\nGame note: In Ruby and Sapphire and in Emerald this command is read as two "
       "variables (the hour and minute a clock is set to): 5 bytes.\nGame note: In FireRed and "
       "LeafGreen this command is read without parameters: 1 byte.",
       "Needed Bytes: 5", ""},
      // Ruby and Sapphire stop at 0xC5, so only Emerald's empty handler is told.
      {"textcolor", "0xC7 - textcolor",
       "Sets the colour of the message text.\nGame note: In Emerald this command does nothing "
       "and reads no parameter.",
       "Needed Bytes: 2", ""},
      {"msgbox", "msgbox, message", "Loads a pointer into memory to display a message later on.",
       "Needed Bytes: 8",
       "Parameters:\n - [Pointer] Pointer to load into memory\n - [Byte] Message type"},
      {"giveitem", "giveitem",
       "Gives a specified item and displays an aftermath message of the player receiving the "
       "item.",
       "Needed Bytes: 12",
       "Parameters:\n - [Word] Item # to add\n - [Word] Quantity\n - [Byte] Message type"},
      {"giveitem2", "giveitem2", "Similar to giveitem except it plays a fanfare too.",
       "Needed Bytes: 17",
       "Parameters:\n - [Word] Item # to add\n - [Word] Quantity\n - [Word] Sappy song # to play"},
      {"giveitem3", "giveitem3",
       "Gives the player a specified decoration and displays a related message.", "Needed Bytes: 7",
       "Parameters:\n - [Word] Decoration #"},
      {"wildbattle", "wildbattle", "Starts a wild Pok\xC3\xA9mon battle.", "Needed Bytes: 7",
       "Parameters:\n - [Word] Pok\xC3\xA9mon species to battle\n - [Byte] Level of the "
       "Pok\xC3\xA9mon\n - [Word] Item # to be held"},
      {"wildbattle2", "wildbattle2", "Starts a wild battle using a specific graphic style.",
       "Needed Bytes: 10",
       "Parameters:\n - [Word] Pok\xC3\xA9mon species to battle\n - [Byte] Level of the "
       "Pok\xC3\xA9mon\n - [Word] Item # to be held\n - [Byte] Battle style"},
      {"registernav", "registernav",
       "Register the specified trainer in the Pok\xC3\xA9Nav. Emerald only.", "Needed Bytes: 7",
       "Parameters:\n - [Word] Trainer ID #"},
  };
  for (const Case& c : cases) {
    const int entry = FindHelpEntry(c.name);
    // Stops here for an unknown name, since -1 would only produce an empty card.
    ASSERT_GE(entry, 0) << c.name;
    const auto card = HelpCardForEntry(entry);
    ASSERT_TRUE(card.has_value()) << c.name;
    EXPECT_EQ(card->command_line, c.command_line) << c.name;
    if (!c.description.empty()) {
      EXPECT_EQ(card->description, c.description) << c.name;
    }
    EXPECT_EQ(card->needed_bytes, c.needed_bytes) << c.name;
    if (!c.parameters.empty()) {
      EXPECT_EQ(card->parameters, c.parameters) << c.name;
    }
    // Database texts may break lines with CR LF, but a card must contain plain LF only.
    EXPECT_EQ(card->description.find('\r'), std::string::npos) << c.name;
  }
}

TEST(CommandHelpTest, TypeNamesByCode) {
  EXPECT_EQ(HelpTypeName(0), "Byte");
  EXPECT_EQ(HelpTypeName(1), "Word");
  EXPECT_EQ(HelpTypeName(2), "DWord");
  EXPECT_EQ(HelpTypeName(3), "Pointer");
  EXPECT_EQ(HelpTypeName(4), "???");
  EXPECT_EQ(HelpTypeName(-1), "???");
}

// Joins the four parts of the card in the order command line, description, needed bytes,
// parameters, and ends the last line with a line break too. The card is dereferenced without a
// check, which is fine for 0x0F because commands have one.
TEST(CommandHelpTest, CardTextIsTheWindowsLines) {
  EXPECT_EQ(HelpCardText(*HelpCardForEntry(0x0F)),
            "0x0F - loadpointer\n"
            "Loads a pointer into the script RAM so other commands can use it.\n"
            "Needed Bytes: 6\n"
            "Parameters:\n"
            " - [Byte] Memory bank to use\n"
            " - [Pointer] Pointer to load into memory\n");
}

// Three lookups with different rules: FindHelpEntry() needs the whole name, the prefix search
// takes the start of one, and HelpEntryForLine() uses the first word of a script line. The first
// two ignore case and return -1 for a miss.
TEST(CommandHelpTest, LookupsByTextPrefixWordAndLine) {
  EXPECT_EQ(FindHelpEntry("LoadPointer"), 0x0F);
  EXPECT_EQ(FindHelpEntry("MSGBOX"), 228);
  EXPECT_EQ(FindHelpEntry("loadpointe"), -1);
  EXPECT_EQ(FindHelpEntry(""), -1);

  // The first entry in list order wins: givepokemon before giveitem.
  EXPECT_EQ(FindHelpEntryByPrefix("giv"), 0x79);
  // The extra letter rules out givepokemon, giveegg and the other commands starting with "give",
  // so the first match is the macro giveitem.
  EXPECT_EQ(FindHelpEntryByPrefix("GIVEI"), 229);
  EXPECT_EQ(FindHelpEntryByPrefix("msg"), 228);
  EXPECT_EQ(FindHelpEntryByPrefix("zzz"), -1);
  // An empty prefix would fit any entry, so it is treated as a miss instead of selecting nop.
  EXPECT_EQ(FindHelpEntryByPrefix(""), -1);

  // A line without a usable first word falls back to entry 0, the nop card, and not to -1. That
  // covers a leading space, a directive, the separator text and an overlong word. Spellings such
  // as "message" and "trnbattle" are accepted here and lead to msgbox and trainerbattle.
  struct Case {
    std::string line;
    int entry;
  };
  const std::vector<Case> cases = {
      {"msgbox @text 0x6", 228},
      {"message @text 0x6", 228},
      {"MsgBox", 228},
      {"setvar 0x8000 1", 0x16},
      {"trnbattle 0x0 0x1 0x0 @a @b", 0x5C},
      {"trainerbattle 0x0 0x1 0x0 @a @b", 0x5C},
      {"registernav 0x1", 234},
      {"wildbattle2 0x1 5 0 0x2", 233},
      {"#org 0x800000", 0},
      {"--------", 0},
      {"", 0},
      {" msgbox @x", 0},
      {std::string(10000, 'x'), 0},
      {"lock" + std::string(10000, ' '), 0x6A},
  };
  // Only the first 40 characters go into the failure message, because two of the lines hold 10000
  // or more.
  for (const Case& c : cases) EXPECT_EQ(HelpEntryForLine(c.line), c.entry) << c.line.substr(0, 40);
}

}  // namespace
}  // namespace korvex
