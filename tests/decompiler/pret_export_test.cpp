/*
 * Turns small hand-built ROMs into assembler source and compares the result line by line with the
 * expected macros, labels and raw bytes. The export tests place commands and data at fixed
 * offsets, export from 0x200 and then look at one block or the whole text. The text and braille
 * tests skip the ROM and call the decoder and encoder directly on byte strings. The last test
 * closes the circle by assembling an exported script again and comparing the bytes with the ROM.
 */
#include "decompiler/pret_export.h"

#include <gtest/gtest.h>

#include <sstream>

#include "decompiler/pret_text.h"
#include "support/pret_assembler.h"
#include "support/rom_builder.h"

namespace korvex::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the four bytes of a ROM pointer, lowest byte first, as script commands store it.
// Ptr(0x400) is 0x08000400 and so the bytes 00 04 00 08.
Bytes Ptr(std::uint32_t offset) {
  const std::uint32_t p = OffsetToPointer(offset);
  return {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
          static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)};
}

// Joins the parts in order without padding, so a command with a pointer can be written as its
// opcode bytes, a Ptr and whatever follows.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The result is dereferenced without a check, so the code passed must be one that GameOfCode
// knows.
pret::Game GameOf(const std::string& code) {
  return *pret::GameOfCode(code);
}

// A ROM with a text at 0x400, a movement list at 0x500, a mart at 0x600 and a
// script of one "end" at 0x700, and `script` at 0x200.
RomBuilder Fixture(const std::string& code, const Bytes& script) {
  // The script has the 0x200 bytes from 0x200 up to the text at 0x400; a longer one would be
  // overwritten, since the text is placed after it. The size of 0x2000 also decides which pointers
  // count as outside the ROM.
  RomBuilder rom(0x2000);
  rom.Game(code)
      .Bytes(0x200, std::span<const std::uint8_t>(script))
      .Bytes(0x400, {0xC2, 0xDD, 0xFF})
      .Bytes(0x500, {0x00, 0xFE})
      .Bytes(0x600, {0x0D, 0x00, 0x00, 0x00})
      .Bytes(0x700, {0x02});
  return rom;
}

// The lines of the block that starts with `label`, without the label.
std::vector<std::string> BlockLines(const std::string& text, const std::string& label) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // The whole line must equal the label, so a label in the middle of another block is found too
    // and its lines then run to that block's end. A label that is absent gives an empty list.
    if (line == label + "::") {
      inside = true;
    } else if (inside && line.empty()) {
      break;
    } else if (inside) {
      // One leading tab is dropped so that expected lines can be written bare. Labels inside the
      // block have no tab and stay in the list as they are.
      lines.push_back(line.starts_with("\t") ? line.substr(1) : line);
    }
  }
  return lines;
}

// The default offset is where Fixture puts its script.
PretExportResult Export(const RomBuilder& rom, std::uint32_t offset = 0x200) {
  const std::string code(rom.Build().begin() + 0xAC, rom.Build().begin() + 0xAF);
  return ExportPret(RomImage::FromBytes(rom.Build()), offset, GameOf(code));
}

TEST(PretExport, EachCommandIsItsGamesMacroOrRawBytesWithTheReason) {
  struct Case {
    std::string game;
    Bytes bytes;  // followed by "end"
    std::vector<std::string> lines;
  };
  // Nine zero bytes follow the species, level and item. The givemon macro writes those zeros
  // itself, so the command can be written with three arguments only while they are zero in the
  // ROM.
  const Bytes kGiveMon = {0x79, 0x19, 0x00, 0x05, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Several byte strings appear under two games because the result depends on the game: 0x72 is
  // drawbox in AXV but raw bytes in BPR. Byte order matters as well: in warp, 03 0A becomes 0x30A
  // with the first byte high, while 05 00 is the little-endian word 0x5. A run of commands can
  // become one line, as 0F 00, a pointer and 09 06 become msgbox, whereas 0F 01 stays a loadword
  // with a plain number.
  const std::vector<Case> cases = {
      {"BPR", {0x6A}, {"lock"}},
      {"BPR", Cat({{0x0F, 0x00}, Ptr(0x400), {0x09, 0x06}}), {"msgbox Text_000400, 6"}},
      {"BPR", Cat({{0x0F, 0x01}, Ptr(0x400)}), {"loadword 1, 0x8000400"}},
      {"AXV", {0x25, 0x00, 0x00}, {"special ScrSpecial_HealPlayerParty"}},
      {"BPR", {0x25, 0x00, 0x00}, {"special HealPlayerParty"}},
      {"BPE", {0x26, 0x0D, 0x80, 0x00, 0x00}, {"specialvar 0x800D, HealPlayerParty"}},
      {"BPR",
       {0x25, 0xFF, 0x05},
       {".byte 0x25, 0xFF, 0x05 @ special 0x5FF has no name in the projects' table"}},
      {"BPR", {0x39, 0x03, 0x0A, 0x01, 0x05, 0x00, 0x06, 0x00}, {"warp 0x30A, 1, 0x5, 0x6"}},
      {"AXV", {0x39, 0x03, 0x0A, 0x01, 0x05, 0x00, 0x06, 0x00}, {"warp 0x30A, 1, 0x5, 0x6"}},
      {"BPR", Cat({{0x4F, 0x01, 0x00}, Ptr(0x500)}), {"applymovement 0x1, Movement_000500"}},
      {"BPE",
       Cat({{0x50, 0x01, 0x00}, Ptr(0x500), {0x03, 0x04}}),
       {"applymovement 0x1, Movement_000500, 0x304"}},
      {"BPR", {0x7D, 0x00, 0x19, 0x00}, {"bufferspeciesname 0, 0x19"}},
      {"BPR",
       Cat({{0x5C, 0x03, 0x05, 0x00, 0x00, 0x00}, Ptr(0x400)}),
       {"trainerbattle 3, 0x5, 0x0, Text_000400"}},
      {"BPR",
       Cat({{0x5C, 0x01, 0x05, 0x00, 0x00, 0x00}, Ptr(0x400), Ptr(0x400), Ptr(0x700)}),
       {"trainerbattle 1, 0x5, 0x0, Text_000400, Text_000400, EventScript_000700"}},
      // Ruby's macro writes no pointer for kind 9; the game's reading takes two.
      {"AXV",
       Cat({{0x5C, 0x09, 0x05, 0x00, 0x00, 0x00}, Ptr(0x400), Ptr(0x400)}),
       {".byte 0x5C, 0x09, 0x05, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x08, 0x00, 0x04, 0x00, "
        "0x08 @ the projects' macro and the game read different lengths"}},
      {"BPR",
       {0x72, 0x01, 0x02, 0x03, 0x04},
       {".byte 0x72, 0x01, 0x02, 0x03, 0x04 @ the projects' macro and the game read different "
        "lengths"}},
      {"AXV", {0x72, 0x01, 0x02, 0x03, 0x04}, {"drawbox 1, 2, 3, 4"}},
      {"BPR", kGiveMon, {"givemon 0x19, 5, 0x0"}},
      {"BPE", {0xD3, 0x01, 0x00}, {"moverotatingtileobjects 0x1"}},
      {"BPR", {0x94, 0x00, 0x00}, {"hidemoneybox"}},
      {"AXV", {0x94, 0x01, 0x02}, {"hidemoneybox 1, 2"}},
      {"BPR", Cat({{0x86}, Ptr(0x600)}), {"pokemart Mart_000600"}},
      {"BPR",
       {0x1A, 0x00, 0x80, 0x0D, 0x00, 0x1A, 0x01, 0x80, 0x01, 0x00, 0x09, 0x00},
       {"setorcopyvar 0x8000, 0xD", "setorcopyvar 0x8001, 0x1", "callstd 0"}},
      {"BPE",
       {0xB6, 0x19, 0x00, 0x05, 0x00, 0x00, 0xB7},
       {"setwildbattle 0x19, 5, 0x0", "dowildbattle"}},
      {"BPR",
       {0x04, 0xF0, 0xFF, 0xFF, 0x08},
       {".byte 0x04, 0xF0, 0xFF, 0xFF, 0x08 @ pointer 0x8FFFFF0 lies outside the ROM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game + " " + pret::HexBytes(c.bytes));
    // The added 0x02 stops the reading right after the case's own bytes; otherwise whatever lies
    // behind them would be read as further commands.
    const PretExportResult result = Export(Fixture(c.game, Cat({c.bytes, {0x02}})));
    ASSERT_TRUE(result.ok) << result.message;
    std::vector<std::string> expected = c.lines;
    expected.push_back("end");
    // Texts, movements, marts and called scripts get blocks of their own, so only the commands at
    // 0x200 are compared here.
    EXPECT_EQ(BlockLines(result.text, "EventScript_000200"), expected);
  }
}

TEST(PretExport, MacroSizesDifferingFromTheGamesAreRawAndTheRestStaysMacros) {
  // givemon's macro writes zeros where this ROM holds other bytes.
  Bytes givemon = {0x79, 0x19, 0x00, 0x05, 0x00, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  // Only the seventh byte differs from a givemon that fits the macro: it is 1 instead of 0. The
  // two commands behind it must still be read from the right place, which shows that the raw line
  // covers exactly 15 bytes.
  const PretExportResult result = Export(Fixture("BPR", Cat({givemon, {0x6A, 0x02}})));
  EXPECT_EQ(BlockLines(result.text, "EventScript_000200"),
            (std::vector<std::string>{".byte 0x79, 0x19, 0x00, 0x05, 0x00, 0x00, 0x01, 0x00, "
                                      "0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 @ the macro writes "
                                      "zero where the ROM holds another value",
                                      "lock", "end"}));
  // A raw line counts as a command line as well: the .byte line, lock and end make three, and one
  // of them is raw.
  EXPECT_EQ(result.command_lines, 3);
  EXPECT_EQ(result.raw_lines, 1);
}

TEST(PretExport, AnOpcodeAboveTheGamesHighestIsARawByte) {
  // The length of an unknown command can't be known, so the script ends at 0xD0 and the 0x02
  // behind it is not written as end.
  const PretExportResult result = Export(Fixture("AXV", {0x6A, 0xD0, 0x02}));
  EXPECT_EQ(BlockLines(result.text, "EventScript_000200"),
            (std::vector<std::string>{"lock", ".byte 0xD0 @ opcode above the game's highest"}));
}

TEST(PretExport, BlocksAreLabelledByOffsetInOffsetOrderAndAScriptInsideAnotherIsALabelThere) {
  // The script at 0x306 is reached first, through the goto, and 0x300 only from there, yet 0x300
  // is printed first.
  RomBuilder rom = Fixture("BPR", Cat({{0x05}, Ptr(0x306)}));
  // 0x300 calls 0x305, its own last command; 0x306 calls 0x300.
  rom.Bytes(0x300, Cat({{0x04}, Ptr(0x305), {0x02}}))
      .Bytes(0x306, Cat({{0x04}, Ptr(0x300), {0x29, 0x01, 0x02, 0x02}}));
  const PretExportResult result = Export(rom);
  // Comparing the whole text also shows that the fixture's text, movement and mart, which no
  // command here points to, are left out. The blocks at 0x300 and 0x306 touch in the ROM but are
  // still separated by an empty line, while the label at 0x305 has none before it.
  EXPECT_EQ(result.text,
            "EventScript_000200::\n"
            "\tgoto EventScript_000306\n"
            "\n"
            "EventScript_000300::\n"
            "\tcall EventScript_000305\n"
            "EventScript_000305::\n"
            "\tend\n"
            "\n"
            "EventScript_000306::\n"
            "\tcall EventScript_000300\n"
            "\tsetflag 0x201\n"
            "\tend\n");
}

TEST(PretExport, MovementsAndMartsUseTheMacroNamesAndEndMarks) {
  RomBuilder rom = Fixture("BPR", Cat({{0x4F, 0xFF, 0x00},
                                       Ptr(0x500),
                                       {0x4F, 0xFF, 0x00},
                                       Ptr(0x510),
                                       {0x86},
                                       Ptr(0x601),
                                       {0x02}}));
  // These bytes replace the fixture's lists. A byte without a macro, 0xF0, doesn't end a movement;
  // 0xFE and 0xFF do, but only 0xFE has a macro. The mart holds the item 0xD and then the word
  // 0x8001, which ends it without being an item.
  rom.Bytes(0x500, {0x10, 0x62, 0xF0, 0xFE})
      .Bytes(0x510, {0x11, 0xFF})
      .Bytes(0x601, {0x0D, 0x00, 0x01, 0x80});
  const std::string text = Export(rom).text;
  EXPECT_EQ(BlockLines(text, "Movement_000500"),
            (std::vector<std::string>{"walk_down", "emote_exclamation_mark",
                                      ".byte 0xF0 @ no movement macro", "step_end"}));
  EXPECT_EQ(BlockLines(text, "Movement_000510"),
            (std::vector<std::string>{"walk_up", "@ the list ends on 0xFF, without step_end"}));
  EXPECT_EQ(BlockLines(text, "Mart_000601"),
            (std::vector<std::string>{".2byte 0xD", "@ the list ends on 0x8001, not on 0"}));
  // An odd offset gets no alignment, which would move it.
  EXPECT_EQ(text.find("\t.align 2\nMart_000601"), std::string::npos);
}

TEST(PretText, EscapesCodesAndColoursInEachGamesSpelling) {
  struct Case {
    std::string game;
    Bytes bytes;
    std::string spelling;
  };
  // Colour numbers have names per game: red is 4 in BPR and BPE but 2 in AXV. Longer byte groups
  // win over single ones, so 53 54 is {PKMN}, while 53 before another byte is {PK}. A byte the
  // game has no name for is written as its number, as 0x54 is in BPR. The dollar sign stands for
  // the end byte 0xFF and is missing when the bytes stop without one.
  const std::vector<Case> cases = {
      {"BPR", {0xC2, 0xDD, 0x00, 0xFD, 0x01, 0xAB, 0xFF}, "Hi {PLAYER}!$"},
      {"AXV", {0xBB, 0xFE, 0xBC, 0xFA, 0xBD, 0xFB, 0xBE, 0xFF}, "A\\nB\\lC\\pD$"},
      {"BPR",
       {0xFC, 0x01, 0x04, 0xFC, 0x02, 0x01, 0xFC, 0x03, 0x02, 0xFF},
       "{COLOR RED}{HIGHLIGHT WHITE}{SHADOW DARK_GRAY}$"},
      {"AXV", {0xFC, 0x01, 0x02, 0xFC, 0x03, 0x01, 0xFF}, "{COLOR RED}{SHADOW DARK_GREY}$"},
      {"BPE", {0xFC, 0x01, 0x04, 0xFC, 0x03, 0x02, 0xFF}, "{COLOR RED}{SHADOW DARK_GREY}$"},
      {"BPR",
       {0xFC, 0x04, 0x04, 0x01, 0x02, 0xFF},
       "{COLOR_HIGHLIGHT_SHADOW RED WHITE DARK_GRAY}$"},
      {"BPR",
       {0xFC, 0x08, 0x10, 0xFC, 0x0B, 0x23, 0x01, 0xFF},
       "{PAUSE 0x10}{PLAY_BGM 0x23 0x01}$"},
      {"BPR", {0xFC, 0x06, 0x00, 0xFF}, "{FONT 0x00}$"},
      {"AXV", {0xFC, 0x06, 0x00, 0xFF}, "{SIZE 0x00}$"},
      {"BPR", {0xFD, 0x08, 0xFD, 0x02, 0xFF}, "{EVIL_TEAM}{STR_VAR_1}$"},
      {"BPE", {0xFD, 0x08, 0xFD, 0x0D, 0xFF}, "{AQUA}{GROUDON}$"},
      {"BPR",
       {0x53, 0x54, 0x53, 0xAB, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0xFF},
       "{PKMN}{PK}!{0x54}{POKEBLOCK}$"},
      {"AXV", {0x54, 0xFF}, "{MN}$"},
      {"BPR", {0xB0, 0xB4, 0xB1, 0xB2, 0xB5, 0xFF}, "…'“”♂$"},
      {"BPR", {0xFC, 0x01, 0xFF}, "{0xFC}À$"},  // a colour code cut short by the end
      {"BPR", {0xBB, 0xBC}, "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game + " " + pret::HexBytes(c.bytes));
    EXPECT_EQ(pret::DecodeText(GameOf(c.game), c.bytes).spelling, c.spelling);
  }
  const pret::Text cut = pret::DecodeText(pret::Game::kFireRedLeafGreen, Bytes{0x54, 0x0A, 0xFF});
  // Bytes spelled as numbers are also collected in order, so a caller can tell which ones had no
  // name.
  EXPECT_EQ(cut.unnamed, (Bytes{0x54, 0x0A}));
  EXPECT_TRUE(cut.ended);
}

TEST(PretText, EveryByteSpelledGivesTheSameBytesBack) {
  for (const std::string code : {"AXV", "BPR", "BPE"}) {
    const pret::Game game = GameOf(code);
    // 0xFF is left out as a first byte because it would end the text at once and leave the rest
    // unread.
    for (int first = 0; first < 0xFF; ++first) {
      // The repeated byte serves as a code's number, as its arguments and as ordinary text. With
      // 0xFC and 0x01 the text is a colour code with argument 1 and one letter left over; with
      // 0xFC and 0x04 the end comes before the third argument, so the cut code must survive as
      // well.
      for (const std::uint8_t then : {0x00, 0x01, 0x04, 0x0C, 0x54, 0xFB}) {
        const Bytes bytes = {static_cast<std::uint8_t>(first), then, then, then, 0xFF};
        const pret::Text text = pret::DecodeText(game, bytes);
        const auto again = pret::EncodeText(game, text.spelling);
        ASSERT_TRUE(again.has_value()) << code << " " << text.spelling;
        EXPECT_EQ(*again, bytes) << code << " " << text.spelling;
      }
    }
  }
}

TEST(PretText, BrailleIsWrittenOnlyWhereTheDirectiveGivesTheBytesBack) {
  // H E L L O, space, number sign 1 2, period, end.
  const Bytes hello = {0x0D, 0x09, 0x15, 0x15, 0x19, 0x00, 0x3A, 0x01, 0x05, 0x2C, 0xFF};
  // The number sign 0x3A has no character in the result, because the directive writes it itself
  // before digits. The encoder has to put it back, once for the two digits 1 and 2.
  EXPECT_EQ(pret::DecodeBraille(hello), "HELLO 12.$");
  EXPECT_EQ(pret::EncodeBraille("HELLO 12.$"), hello);
  EXPECT_EQ(pret::DecodeBraille(Bytes{0x3F, 0xFF}), std::nullopt);  // no character of the directive
  // A number sign of the text itself before the directive's own.
  EXPECT_EQ(pret::DecodeBraille(Bytes{0x0D, 0x3A, 0x3A, 0x01, 0xFE, 0x09, 0xFF}), "H#1\\nE$");
}

// A small script of each game, exported and assembled again by our own small
// assembler, gives back the bytes the ROM holds at every label.
TEST(PretExport, AWholeScriptAssemblesBackToTheRomsBytes) {
  for (const std::string code : {"AXV", "BPR", "BPE"}) {
    SCOPED_TRACE(code);
    RomBuilder rom(0x2000);
    // The main script takes 0x55 bytes, so it ends well before 0x280. The script at 0x280 jumps to
    // 0x2A3, which is the second command of the script at 0x2A0, so a label inside a block has to
    // assemble to the right address too.
    rom.Game(code)
        .Bytes(0x200, std::span<const std::uint8_t>(Cat({
                          {0x6A, 0x5A},
                          {0x0F, 0x00},
                          Ptr(0x400),
                          {0x09, 0x06},
                          {0x4F, 0xFF, 0x00},
                          Ptr(0x500),
                          {0x51, 0x00, 0x00},
                          {0x2B, 0x00, 0x02},
                          {0x06, 0x01},
                          Ptr(0x280),
                          {0x04},
                          Ptr(0x2A0),
                          {0x25, 0x00, 0x00},
                          {0x16, 0x01, 0x40, 0x05, 0x00},
                          {0x21, 0x01, 0x40, 0x05, 0x00},
                          {0x86},
                          Ptr(0x600),
                          {0x78},
                          Ptr(0x680),
                          {0x5C, 0x00, 0x05, 0x00, 0x00, 0x00},
                          Ptr(0x400),
                          Ptr(0x440),
                          {0x7D, 0x00, 0x19, 0x00},
                          {0x39, 0x03, 0x0A, 0x01, 0x05, 0x00, 0x06, 0x00},
                          {0x6C, 0x02},
                      })))
        .Bytes(0x280, std::span<const std::uint8_t>(
                          Cat({{0x0F, 0x00}, Ptr(0x440), {0x09, 0x02}, {0x05}, Ptr(0x2A3)})))
        .Bytes(0x2A0, {0x29, 0x01, 0x02, 0x2F, 0x15, 0x00, 0x03})
        // "Hi {PLAYER}!\n{COLOR ...}Welcome.\pBye$" and "…OK$"
        .Bytes(0x400, {0xC2, 0xDD, 0x00, 0xFD, 0x01, 0xAB, 0xFE, 0xFC, 0x01, 0x04, 0xD1, 0xD9,
                       0xE0, 0xD7, 0xE3, 0xE1, 0xD9, 0xAD, 0xFB, 0xBC, 0xED, 0xD9, 0xFF})
        .Bytes(0x440, {0xB0, 0xC9, 0xC5, 0xFF})
        .Bytes(0x500, {0x00, 0x01, 0xFE})
        .Bytes(0x600, {0x0D, 0x00, 0x0E, 0x00, 0x00, 0x00})
        .Bytes(0x680, {0x0D, 0x09, 0x15, 0x15, 0x19, 0xFF});
    const PretExportResult result = Export(rom);
    ASSERT_TRUE(result.ok) << result.message;
    // Raw bytes would assemble back correctly whatever the macros do, so the comparison proves
    // something about the macros only when there are none.
    EXPECT_EQ(result.raw_lines, 0) << result.text;
    PretAssembler assembler(GameOf(code));
    const auto bytes = assembler.Assemble(result.text);
    // The loop below looks only at bytes the assembler produced. Without this check a block
    // missing from the export would go unnoticed.
    for (const std::uint32_t start :
         {0x200u, 0x280u, 0x2A0u, 0x400u, 0x440u, 0x500u, 0x600u, 0x680u}) {
      EXPECT_TRUE(bytes.contains(start)) << std::hex << start;
    }
    for (const auto& [offset, byte] : bytes) {
      ASSERT_EQ(byte, rom.Build()[offset]) << "at 0x" << std::hex << offset << "\n" << result.text;
    }
  }
}

}  // namespace
}  // namespace korvex::testing
