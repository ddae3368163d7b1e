#include <gtest/gtest.h>

#include "support/decompile_fixture.h"

namespace korvex::testing {
namespace {

// lock, faceplayer, msgbox (loadpointer 0 + callstd 6), release, end at 0x200 and
// its text "Hello" at 0x300.
std::vector<std::uint8_t> MessageRom() {
  RomBuilder rom(0x1000);
  // The pointer fills 0x204 to 0x207, so callstd has to start at 0x208. Letters run upward from A
  // at 0xBB and a at 0xD5, which makes 0xC2 an H and 0xD9 an e.
  rom.Game("BPR")
      .Bytes(0x200, {0x6A, 0x5A, 0x0F, 0x00})
      .Pointer(0x204, 0x300)
      .Bytes(0x208, {0x09, 0x06, 0x6C, 0x02})
      .Bytes(0x300, {0xC2, 0xD9, 0xE0, 0xE0, 0xE3, 0xFF});
  return rom.Build();
}

TEST(DecompileOutput, MessageScriptInEachMode) {
  DecompileFixture fixture;
  // One of the two empty lines follows the end command and the other stands before the Strings
  // heading. With comments off the heading goes, and its empty line with it.
  EXPECT_EQ(fixture.Text(MessageRom(), 0x200), JoinLines({
                                                   "'---------------",
                                                   "#org 0x200",
                                                   "lock",
                                                   "faceplayer",
                                                   "msgbox 0x8000300 MSG_NORMAL '\"Hello\"",
                                                   "release",
                                                   "end",
                                                   "",
                                                   "",
                                                   "'---------",
                                                   "' Strings",
                                                   "'---------",
                                                   "#org 0x300",
                                                   "= Hello",
                                               }));
  const std::string strict = fixture.Text(MessageRom(), 0x200, Options(DecompileMode::kStrict));
  EXPECT_NE(strict.find("msgbox 0x8000300 0x6 '\"Hello\""), std::string::npos) << strict;

  // Without std.ivh beside the program even Normal mode writes numbers.
  fixture.RemoveFile("std.ivh");
  // Comparing with the whole strict text shows that the constant's name is the only difference
  // between the modes for this script.
  EXPECT_EQ(fixture.Text(MessageRom(), 0x200), strict);
}

TEST(DecompileOutput, CommentsOffAndOtherCommentCharacters) {
  DecompileFixture fixture;
  EXPECT_EQ(fixture.Text(MessageRom(), 0x200, Options(DecompileMode::kNormal, false)),
            JoinLines({"#org 0x200", "lock", "faceplayer", "msgbox 0x8000300 MSG_NORMAL", "release",
                       "end", "", "#org 0x300", "= Hello"}));
  DecompileOptions slashes;
  slashes.comment_chars = " //";
  const std::string text = fixture.Text(MessageRom(), 0x200, slashes);
  EXPECT_TRUE(text.starts_with("//---------------\r\n")) << text;
  EXPECT_NE(text.find("MSG_NORMAL //\"Hello\""), std::string::npos) << text;
  EXPECT_NE(text.find("//---------\r\n// Strings\r\n"), std::string::npos) << text;
  DecompileOptions blank;
  blank.comment_chars = "   ";
  EXPECT_TRUE(fixture.Text(MessageRom(), 0x200, blank).starts_with("'-----"));
}

TEST(DecompileOutput, StringCommentKeepsThirtyFourCharacters) {
  DecompileFixture fixture;
  for (const int length : {34, 35}) {
    RomBuilder rom(0x1000);
    rom.Game("BPR").Bytes(0x200, {0x67}).Pointer(0x201, 0x300).Bytes(0x205, {0x02});
    // The 0xFF goes right behind the last letter, so the string is exactly as long as the case
    // says. At 34 letters the comment shows it whole; at 35 it shows 34 and three dots.
    rom.Fill(0x300, length, 0xD5).Bytes(0x300 + length, {0xFF});  // "aaa..."
    const std::string text = fixture.Text(rom.Build(), 0x200);
    const std::string shown =
        length == 34 ? std::string(34, 'a') + "\"" : std::string(34, 'a') + "...\"";
    EXPECT_NE(text.find("preparemsg 0x8000300 '\"" + shown + "\r\n"), std::string::npos)
        << length << "\n"
        << text;
    // The cut applies to the comment alone; the string's own section keeps every letter.
    EXPECT_NE(text.find("= " + std::string(length, 'a')), std::string::npos);
  }
}

TEST(DecompileOutput, ScriptsThatDoNotEndOnATerminatingCommandHaveNoEmptyLine) {
  DecompileFixture fixture;
  // 0x200: goto 0x210 (ends); 0x210: lock, then an opcode FireRed does not know.
  RomBuilder rom(0x1000);
  // The goto closes the first script and earns an empty line. The second stops at 0xD5 after lock,
  // with no closing command, so nothing follows its last line.
  rom.Game("BPR").Bytes(0x200, {0x05}).Pointer(0x201, 0x210).Bytes(0x210, {0x6A, 0xD5});
  EXPECT_EQ(fixture.Text(rom.Build(), 0x200, Options(DecompileMode::kNormal, false)),
            JoinLines({"#org 0x200", "goto 0x8000210", "", "#org 0x210", "lock"}));
  // An end whose last byte is the ROM's last byte has no empty line after it.
  RomBuilder tail(0x204);
  // The image is 0x204 bytes long, which puts the end command at 0x203, its last byte.
  tail.Game("BPR").Bytes(0x200, {0x6A, 0x6C, 0x5A, 0x02});
  EXPECT_EQ(fixture.Text(tail.Build(), 0x200, Options(DecompileMode::kNormal, false)),
            JoinLines({"#org 0x200", "lock", "release", "faceplayer", "end"}));
}

// Compound forms and commands with readings of their own, one script each.
TEST(DecompileOutput, CommandLines) {
  // Words and pointers are stored low byte first, so 0x10 0x02 0x00 0x08 reads as 0x8000210.
  struct Case {
    std::string game;
    std::vector<std::uint8_t> bytes;  // at 0x200
    std::string line;                 // the first command line
  };
  // A compound form needs its whole run of commands. For giveitem, two 0x1A commands fill 0x8000
  // with the item and 0x8001 with the amount before callstd: 0xD, 1 and callstd 1 give "giveitem
  // 0xD 0x1 MSG_FIND". If one part differs, the first command is written alone. So 0xB6 followed
  // by special 0x143 and 0x27 becomes wildbattle2, but with special 0x199 it stays setwildbattle.
  // The game matters as well: 0xD3 takes a pointer in BPR and a word in BPE. For trainerbattle the
  // first byte sets the pointer count, three for kind 1 and one for kind 3.
  const std::vector<Case> cases = {
      {"BPR", {0x06, 0x01, 0x10, 0x02, 0x00, 0x08}, "if 0x1 goto 0x8000210"},
      {"BPR", {0x07, 0x00, 0x10, 0x02, 0x00, 0x08}, "if 0x0 call 0x8000210"},
      {"BPR", {0x0F, 0x01, 0x10, 0x02, 0x00, 0x08}, "loadpointer 0x1 0x8000210"},
      {"BPR", {0x16, 0x0D, 0x80, 0x0C, 0x80}, "setvar LASTRESULT PLAYERFACING"},
      {"BPR", {0x16, 0x0F, 0x80, 0x0E, 0x80}, "setvar LASTTALKED 0x800E"},
      {"BPR",
       {0x1A, 0x00, 0x80, 0x0D, 0x00, 0x1A, 0x01, 0x80, 0x01, 0x00, 0x09, 0x01},
       "giveitem 0xD 0x1 MSG_FIND"},
      {"BPR",
       {0x1A, 0x00, 0x80, 0x0D, 0x80, 0x1A, 0x01, 0x80, 0x01, 0x00, 0x09, 0x05},
       "giveitem LASTRESULT 0x1 0x5"},
      {"BPR",
       {0x1A, 0x00, 0x80, 0x0D, 0x00, 0x1A, 0x01, 0x80, 0x02, 0x00, 0x1A, 0x02, 0x80, 0x3C, 0x01,
        0x09, 0x09},
       "giveitem2 0xD 0x2 0x13C"},
      {"BPR", {0x1A, 0x00, 0x80, 0x05, 0x00, 0x09, 0x07}, "giveitem3 0x5"},
      {"BPE", {0x1A, 0x00, 0x80, 0x05, 0x00, 0x09, 0x08}, "registernav 0x5"},
      // registernav compiles only for Emerald: elsewhere the commands stay apart.
      {"BPR", {0x1A, 0x00, 0x80, 0x05, 0x00, 0x09, 0x08}, "copyvarifnotzero 0x8000 0x5"},
      {"BPR", {0x1A, 0x01, 0x80, 0x0D, 0x80}, "copyvarifnotzero 0x8001 LASTRESULT"},
      // A gift form with another variable is not a giveitem.
      {"BPR",
       {0x1A, 0x00, 0x80, 0x0D, 0x00, 0x1A, 0x05, 0x80, 0x01, 0x00, 0x09, 0x00},
       "copyvarifnotzero 0x8000 0xD"},
      {"BPR", {0x4F, 0xFF, 0x00, 0x10, 0x02, 0x00, 0x08}, "applymovement MOVE_PLAYER 0x8000210"},
      {"BPR",
       {0x50, 0x7F, 0x00, 0x10, 0x02, 0x00, 0x08, 0x03, 0x04},
       "applymovementpos MOVE_CAMERA 0x8000210 0x3 0x4"},
      {"BPR", {0xB6, 0x19, 0x00, 0x05, 0x00, 0x00, 0xB7}, "wildbattle 0x19 0x5 0x0"},
      {"BPR",
       {0xB6, 0x19, 0x00, 0x05, 0x00, 0x00, 0x25, 0x43, 0x01, 0x27},
       "wildbattle2 0x19 0x5 0x0 0x5"},
      {"BPR",
       {0xB6, 0x19, 0x00, 0x05, 0x00, 0x00, 0x25, 0x99, 0x01, 0x27},
       "setwildbattle 0x19 0x5 0x0"},
      {"BPR", {0x7D, 0x00, 0x0D, 0x80}, "bufferpokemon 0x0 LASTRESULT"},
      {"BPR", {0xA1, 0x0D, 0x80, 0x02, 0x00}, "cry LASTRESULT 0x2"},
      {"BPR", {0x24, 0x78, 0x56, 0x34, 0x12}, "cmd24 0x12345678"},
      {"BPR", {0xD3, 0x10, 0x02, 0x00, 0x08}, "braille2 0x8000210"},
      {"BPE", {0xD3, 0x34, 0x12}, "cmdD3 0x1234"},
      {"BPE", {0xD4, 0x6A}, "cmdD4"},
      {"BPR", {0xD4, 0x01, 0x0D, 0x00, 0x02, 0x00}, "bufferitems 0x1 0xD 0x2"},
      {"BPE", {0xE2, 0x01, 0x0D, 0x00, 0x02, 0x00}, "bufferitems2 0x1 0xD 0x2"},
      {"BPR",
       {0x5C, 0x03, 0x01, 0x00, 0x00, 0x00, 0x10, 0x02, 0x00, 0x08},
       "trainerbattle 0x3 0x1 0x0 0x8000210"},
      {"BPR",
       {0x5C, 0x01, 0x01, 0x00, 0x00, 0x00, 0x10, 0x02, 0x00, 0x08, 0x20, 0x02, 0x00, 0x08, 0x30,
        0x02, 0x00, 0x08},
       "trainerbattle 0x1 0x1 0x0 0x8000210 0x8000220 0x8000230"},
  };
  DecompileFixture fixture;
  for (const Case& c : cases) {
    RomBuilder rom(0x1000);
    rom.Game(c.game).Bytes(0x200, std::span<const std::uint8_t>(c.bytes));
    const std::string text =
        fixture.Text(rom.Build(), 0x200, Options(DecompileMode::kNormal, false));
    // The line break after the command makes this a whole-line match, so extra parameters fail the
    // case. The text gets one appended below because the command may be the last line of the
    // document. What follows the first command is not compared.
    const std::string prefix = "#org 0x200\r\n" + c.line + "\r\n";
    EXPECT_TRUE((text + "\r\n").starts_with(prefix)) << c.line << "\n---\n" << text;
  }
}

TEST(DecompileOutput, EnhancedNamesAndIncludeLines) {
  DecompileFixture fixture;
  // The counts set the edges used below. Names start at 0, so 412 species end at PKMN_411 and
  // 0x19C, which is 412, is the first without a name. Decoration 1 gives ITEM_378, and 0x79 is
  // 121, one past the last decoration.
  fixture.WriteNumberedHeader("stditems.ivh", "ITEM_", 500);
  fixture.WriteNumberedHeader("stdpoke.ivh", "PKMN_", 412);
  fixture.WriteNumberedHeader("stdattacks.ivh", "ATK_", 355);
  const DecompileOptions enhanced = Options(DecompileMode::kEnhanced, false);
  // Returns the whole document, so the checks also cover the include lines and everything up to
  // the end command.
  auto first_lines = [&](std::initializer_list<std::uint8_t> bytes) {
    RomBuilder rom(0x1000);
    rom.Game("BPR").Bytes(0x200, bytes);
    return fixture.Text(rom.Build(), 0x200, enhanced);
  };
  // Only species: the document begins with the species include and an empty line.
  EXPECT_EQ(first_lines({0x7A, 0x19, 0x00, 0x02}),
            JoinLines({"#include stdpoke.ivh", "", "#org 0x200", "giveegg PKMN_25", "end"}));
  // A later include stands above an earlier one.
  EXPECT_EQ(first_lines({0x44, 0x0D, 0x00, 0x01, 0x00, 0x7C, 0x05, 0x00, 0x02}),
            JoinLines({"#include stdattacks.ivh", "#include stditems.ivh", "", "#org 0x200",
                       "additem ITEM_13 0x1", "checkattack ATK_5", "end"}));
  // Out of range values stay numbers; decorations 1 to 120 sit on line d + 378.
  EXPECT_EQ(
      first_lines({0x81, 0x00, 0x01, 0x00, 0x81, 0x00, 0x79, 0x00, 0x81, 0x00, 0x00, 0x00, 0x7A,
                   0x9C, 0x01, 0x02}),
      JoinLines({"#include stditems.ivh", "", "#org 0x200", "bufferdecoration 0x0 ITEM_378",
                 "bufferdecoration 0x0 0x79", "bufferdecoration 0x0 0x0", "giveegg 0x19C", "end"}));
  // Missing or one-word header lines give numbers, and no include line.
  fixture.WriteFile("stdpoke.ivh", "#define\r\nONLYONEWORD\r\n");
  // Species 1 meets a line with no second word to use as a name, and species 5 lies past the end
  // of the two-line file. With nothing named from the header, its include line is left out too.
  EXPECT_EQ(first_lines({0x7A, 0x01, 0x00, 0x7A, 0x05, 0x00, 0x02}),
            JoinLines({"#org 0x200", "giveegg 0x1", "giveegg 0x5", "end"}));
  // The same fixture named items from this file a moment ago; once it is gone, item 0xD is a plain
  // number again.
  fixture.RemoveFile("stditems.ivh");
  EXPECT_EQ(first_lines({0x80, 0x00, 0x0D, 0x00, 0x02}),
            JoinLines({"#org 0x200", "bufferitem 0x0 0xD", "end"}));
}

TEST(DecompileOutput, RefactoringLabelsWholeNumbersOnly) {
  DecompileFixture fixture;
  // 0x80000: goto 0x800000; 0x800000: msgbox at a string, goto 0x80000.
  RomBuilder rom(0x801000);
  // The text 0x80000 is also the beginning of 0x800000. Replacing addresses by text alone would
  // turn "#org 0x800000" into "#org @start0", which is why the two offsets differ by just one
  // digit. The closing goto leads back to the first script, which must not be written a second
  // time.
  rom.Game("BPR")
      .Bytes(0x80000, {0x05})
      .Pointer(0x80001, 0x800000)
      .Bytes(0x800000, {0x0F, 0x00})
      .Pointer(0x800002, 0x800100)
      .Bytes(0x800006, {0x09, 0x06, 0x05})
      .Pointer(0x800009, 0x80000)
      .Bytes(0x800100, {0xC2, 0xFF});
  const DecompileOptions options = Options(DecompileMode::kNormal, true, true, "8A0000");
  EXPECT_EQ(fixture.Text(rom.Build(), 0x80000, options),
            JoinLines({"#dynamic 0x8A0000", "", "'---------------", "#org @start", "goto @snippet1",
                       "", "'---------------", "#org @snippet1",
                       "msgbox @string1 MSG_NORMAL '\"H\"", "goto @start", "", "", "'---------",
                       "' Strings", "'---------", "#org @string1", "= H"}));
  // Without a valid offset there is no #dynamic line; labels stay.
  const std::string no_dynamic =
      fixture.Text(rom.Build(), 0x80000, Options(DecompileMode::kNormal, false, true, "XYZ"));
  // XYZ is not a hex number, so the document opens directly with the first script.
  EXPECT_TRUE(no_dynamic.starts_with("#org @start\r\ngoto @snippet1\r\n")) << no_dynamic;
}

TEST(DecompileOutput, RefactoringLeavesValuesThatAreNotPointers) {
  DecompileFixture fixture;
  // A script at 0x100 and a word parameter of the same value; a generic pointer
  // parameter (writebytetooffset) naming the script does take its label.
  RomBuilder rom(0x1000);
  // setvar takes 0x100 to 0x104 and its last two bytes form the word 0x100, the script's own
  // offset. The next opcode and its byte parameter fill 0x105 and 0x106, which fixes the pointer
  // at 0x107 and the end command at 0x10B.
  rom.Game("BPR")
      .Bytes(0x100, {0x16, 0x00, 0x80, 0x00, 0x01, 0x11, 0x01})
      .Pointer(0x107, 0x100)
      .Bytes(0x10B, {0x02});
  // The kind of parameter decides, not the value: the word stays 0x100 while the pointer to the
  // same place becomes @start.
  EXPECT_EQ(
      fixture.Text(rom.Build(), 0x100, Options(DecompileMode::kNormal, false, true)),
      JoinLines({"#org @start", "setvar 0x8000 0x100", "writebytetooffset 0x1 @start", "end"}));
}

}  // namespace
}  // namespace korvex::testing
