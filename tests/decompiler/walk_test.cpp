#include <gtest/gtest.h>

#include <random>

#include "decompiler/script_walk.h"
#include "support/decompile_fixture.h"

namespace korvex::testing {
namespace {

const DecompileOptions kPlain = Options(DecompileMode::kNormal, /*comments=*/false);

TEST(DecompileWalk, EachScriptIsReadOnceInQueueOrder) {
  DecompileFixture fixture;
  // 0x200: call 0x220, goto 0x210. 0x210: goto 0x210 (itself). 0x220: goto 0x210.
  RomBuilder rom(0x1000);
  rom.Game("BPR")
      .Bytes(0x200, {0x04})
      .Pointer(0x201, 0x220)
      .Bytes(0x205, {0x05})
      .Pointer(0x206, 0x210)
      .Bytes(0x210, {0x05})
      .Pointer(0x211, 0x210)
      .Bytes(0x220, {0x05})
      .Pointer(0x221, 0x210);
  EXPECT_EQ(fixture.Text(rom.Build(), 0x200, kPlain),
            JoinLines({"#org 0x200", "call 0x8000220", "goto 0x8000210", "", "#org 0x220",
                       "goto 0x8000210", "", "#org 0x210", "goto 0x8000210"}));
}

TEST(DecompileWalk, PointersThatAreNotRomPointersAreNotFollowed) {
  DecompileFixture fixture;
  RomBuilder rom(0x1000);
  rom.Game("BPR")
      .Bytes(0x200, {0x04, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02})
      .Bytes(0x20A, {0x67, 0x00, 0x00, 0x00, 0x00, 0x02});
  EXPECT_EQ(fixture.Text(rom.Build(), 0x200),
            JoinLines({"'---------------", "#org 0x200", "call 0x0", "call 0x2000000",
                       "preparemsg 0x0", "end"}));
}

TEST(DecompileWalk, ScriptEnds) {
  struct Case {
    const char* what;
    std::string game;
    std::vector<std::uint8_t> bytes;  // at 0x200, the ROM is 0x1000 bytes of 0xFF
    int lines;                        // command lines written
    bool empty_line;                  // ended on a terminating command
  };
  const std::vector<Case> cases = {
      {"fifteenth nop", "BPR", std::vector<std::uint8_t>(20, 0x00), 15, false},
      {"fourteen nops, then end", "BPR",
       [] {
         std::vector<std::uint8_t> b(14, 0x00);
         b.push_back(0x02);
         return b;
       }(),
       15, true},
      {"nops apart count too", "BPR",
       [] {
         std::vector<std::uint8_t> b;
         for (int i = 0; i < 16; ++i) b.insert(b.end(), {0x00, 0x6A});
         return b;
       }(),
       29, false},
      {"Ruby stops at 0xC6", "AXV", {0x6A, 0xC6, 0x00, 0x00, 0x02}, 1, false},
      {"Emerald reads 0xC6", "BPE", {0x6A, 0xC6, 0x00, 0x00, 0x00, 0x02}, 3, true},
      {"killscript", "BPR", {0x0D}, 1, true},
      {"gotostd", "BPR", {0x08, 0x02}, 1, true},
      {"endtrainerbattle", "BPR", {0x5E}, 1, true},
      {"return", "BPR", {0x03}, 1, true},
      // gotonative hands the script to a native function, which returns to it.
      {"gotonative goes on", "BPR", {0x24, 0x01, 0x00, 0x00, 0x08, 0x6A, 0x27, 0x02}, 4, true},
      // The jump back from a RAM script, the jump to a trainer's beaten script and the
      // jump relative to a RAM script never come back: what follows is not theirs.
      {"jump back from a RAM script", "BPR", {0x0C, 0x6A, 0x6A, 0x02}, 1, true},
      {"beaten script", "BPE", {0x5F, 0x6A, 0x6A, 0x02}, 1, true},
      {"virtual goto", "AXV", {0xB9, 0x00, 0x00, 0x00, 0x00, 0x6A, 0x02}, 1, true},
  };
  DecompileFixture fixture;
  for (const Case& c : cases) {
    RomBuilder rom(0x1000);
    rom.Game(c.game).Bytes(0x200, std::span<const std::uint8_t>(c.bytes));
    const std::string text = fixture.Text(rom.Build(), 0x200, kPlain);
    int lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 1)) {
      ++lines;
    }
    // Trailing line breaks are removed, so a script alone has lines - 1 breaks.
    EXPECT_EQ(lines, c.lines) << c.what << "\n" << text;
    const RomImage image = RomImage::FromBytes(rom.Build());
    EXPECT_EQ(MeasureScript(image, 0x200) != 0, c.empty_line) << c.what;
  }
}

TEST(DecompileWalk, LoadPointerBankDecidesWhetherTheStringIsRead) {
  DecompileFixture fixture;
  RomBuilder rom(0x1000);
  rom.Game("BPR").Bytes(0x200, {0x0F, 0x01}).Pointer(0x202, 0x300).Bytes(0x206, {0x02});
  rom.Bytes(0x300, {0xBB, 0xFF});
  EXPECT_EQ(fixture.Text(rom.Build(), 0x200, kPlain),
            JoinLines({"#org 0x200", "loadpointer 0x1 0x8000300", "end"}));
  // Bank 0 without callstd: the string is read and the next byte is the next opcode.
  rom.Bytes(0x201, {0x00});
  EXPECT_EQ(fixture.Text(rom.Build(), 0x200),
            JoinLines({"'---------------", "#org 0x200", "loadpointer 0x0 0x8000300 '\"A\"", "end",
                       "", "", "'---------", "' Strings", "'---------", "#org 0x300", "= A"}));
}

TEST(DecompileWalk, MeasureAndErase) {
  // lock, faceplayer, end at 0x200: measured end 0x203.
  RomBuilder simple(0x1000, 0x00);
  simple.Game("BPR").Bytes(0x200, {0x6A, 0x5A, 0x02});
  const RomImage image = RomImage::FromBytes(simple.Build());
  EXPECT_EQ(MeasureScript(image, 0x200), 0x203u);
  EXPECT_EQ(MeasureScript(image, 0), 0u);
  // A script that runs into the end of the ROM measures 0.
  RomBuilder open_end(0x203, 0x00);
  open_end.Game("BPR").Bytes(0x200, {0x6A, 0x5A, 0x6A});
  EXPECT_EQ(MeasureScript(RomImage::FromBytes(open_end.Build()), 0x200), 0u);

  // msgbox + applymovement + a call: string through 0xFF and its 0x00, movement
  // through 0xFE, the called script; a second string without 0xFF stays.
  RomBuilder rom(0x1000, 0x11);
  rom.Game("BPR")
      .Bytes(0x200, {0x0F, 0x00})
      .Pointer(0x202, 0x300)
      .Bytes(0x206, {0x09, 0x06, 0x4F, 0xFF, 0x00})
      .Pointer(0x20B, 0x400)
      .Bytes(0x20F, {0x04})
      .Pointer(0x210, 0x280)
      .Bytes(0x214, {0x67})
      .Pointer(0x215, 0x600)
      .Bytes(0x219, {0x02})
      .Bytes(0x280, {0x6A, 0x03})
      .Bytes(0x300, {0xBB, 0xBC, 0xFF, 0x00})
      .Bytes(0x400, {0x10, 0x11, 0xFE});
  const std::vector<std::uint8_t> before = rom.Build();
  RomImage erased = RomImage::FromBytes(before);
  const std::vector<ByteRange> ranges = EraseScript(erased, 0x200, 0xFF);
  EXPECT_EQ(ranges, (std::vector<ByteRange>{
                        {0x200, 0x21A}, {0x280, 0x282}, {0x300, 0x304}, {0x400, 0x403}}));
  EXPECT_EQ(MeasureFootprint(RomImage::FromBytes(before), 0x200), ranges);
  for (std::uint32_t i = 0; i < before.size(); ++i) {
    const bool inside = std::any_of(ranges.begin(), ranges.end(),
                                    [&](const ByteRange& r) { return i >= r.begin && i < r.end; });
    ASSERT_EQ(erased.ReadByte(i), inside ? 0xFF : before[i]) << std::hex << i;
  }
}

TEST(DecompileWalk, EraseLeavesScriptsWithoutEndAndKeepsDataBounds) {
  // A script that never ends is not erased; a mart ends at its word 0 or before
  // a word that is no item; a movement list ends before its 0xFF.
  RomBuilder rom(0x1000, 0x22);
  rom.Game("BPR")
      .Bytes(0x200, {0x86})
      .Pointer(0x201, 0x300)
      .Bytes(0x205, {0x87})
      .Pointer(0x206, 0x320)
      .Bytes(0x20A, {0x4F, 0x01, 0x00})
      .Pointer(0x20D, 0x400)
      .Bytes(0x211, {0x04})
      .Pointer(0x212, 0x500)
      .Bytes(0x216, {0x02})
      .Bytes(0x300, {0x0D, 0x00, 0x0E, 0x00, 0x00, 0x00})
      .Bytes(0x320, {0x0D, 0x00, 0xFF, 0x01})
      .Bytes(0x400, {0x10, 0x10, 0xFF})
      .Fill(0x500, 0x20, 0x6A);  // lock, lock, ... into other bytes, never ending
  rom.Bytes(0x520, {0xD5});
  EXPECT_EQ(
      MeasureFootprint(RomImage::FromBytes(rom.Build()), 0x200),
      (std::vector<ByteRange>{{0x200, 0x217}, {0x400, 0x402}, {0x300, 0x306}, {0x320, 0x322}}));
}

TEST(DecompileWalk, LevelScriptHeader) {
  DecompileFixture fixture;
  // Header at 0x200: kind 2 with a table at 0x240, kind 1 with a script, 0.
  RomBuilder rom(0x1000);
  rom.Game("BPR")
      .Bytes(0x200, {0x02})
      .Pointer(0x201, 0x240)
      .Bytes(0x205, {0x01})
      .Pointer(0x206, 0x260)
      .Bytes(0x20A, {0x00})
      .Word(0x240, 0x4050)
      .Word(0x242, 0x0001)
      .Pointer(0x244, 0x280)
      .Word(0x248, 0x0000)
      .Bytes(0x260, {0x6A, 0x02})
      .Bytes(0x280, {0x02});
  const DecompileResult result = fixture.Run(rom.Build(), 0x200, kPlain, true);
  EXPECT_FALSE(result.level_script_released);
  EXPECT_EQ(result.text,
            JoinLines({"#org 0x200", "#raw 0x2", "#raw pointer 0x8000240", "#raw 0x1",
                       "#raw pointer 0x8000260", "#raw 0x0", "", "#org 0x240", "#raw word 0x4050",
                       "#raw word 0x1", "#raw pointer 0x8000280", "#raw word 0x0", "", "#org 0x280",
                       "end", "", "#org 0x260", "lock", "end"}));

  // A table entry without a valid script pointer: the header and no block.
  rom.Dword(0x244, 0);
  EXPECT_EQ(fixture.Text(rom.Build(), 0x200, kPlain, true),
            JoinLines({"#org 0x200", "#raw 0x2", "#raw pointer 0x8000240", "#raw 0x1",
                       "#raw pointer 0x8000260", "#raw 0x0", "", "#org 0x260", "lock", "end"}));

  // A table pointer outside the ROM: read again as an ordinary script.
  rom.Pointer(0x201, 0x5000);
  const DecompileResult again = fixture.Run(rom.Build(), 0x200, kPlain, true);
  EXPECT_TRUE(again.level_script_released);
  EXPECT_EQ(again.text, "#org 0x200\r\nend");
}

TEST(DecompileWalk, BadInputNeverHangsOrWrites) {
  DecompileFixture fixture;
  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    const std::size_t size = 0x40 + random() % 0x400;
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // Pointers into the image, past its end and into nowhere.
    for (int i = 0; i < 20; ++i) {
      const std::size_t at = random() % (size - 4);
      const std::uint32_t target =
          (random() % 3 == 0) ? random() : OffsetToPointer(random() % (size + 64));
      for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(target >> (8 * k));
    }
    const RomImage rom = RomImage::FromBytes(bytes);
    const std::uint32_t start = static_cast<std::uint32_t>(1 + random() % (size + 16));
    for (const DecompileMode mode :
         {DecompileMode::kStrict, DecompileMode::kNormal, DecompileMode::kEnhanced}) {
      DecompileRequest request;
      request.offset = start;
      request.options = Options(mode, true, round % 2 == 0, "800000");
      request.level_script = round % 3 == 0;
      request.program_folder = fixture.Folder();
      DecompilerState state;
      const DecompileResult result = Decompile(rom, request, state);
      ASSERT_TRUE(result.ok()) << round;
      ASSERT_EQ(result.text.find_first_of("\x01\x02\x03\x04"), std::string::npos) << round;
    }
    MeasureScript(rom, start);
    MeasureFootprint(rom, start, round % 3 == 0);
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), rom.Bytes().begin()));
  }
  // Reading on from the top of the offset range does not wrap to the ROM's start.
  const std::vector<std::uint8_t> locks(0x100, 0x6A);
  EXPECT_EQ(fixture.Text(locks, 0xFFFFFFFE), "'---------------\r\n#org 0xFFFFFFFE\r\nnop");
  EXPECT_EQ(MeasureScript(RomImage::FromBytes(locks), 0xFFFFFFFE), 0u);
  // A ROM shorter than its header, and a command cut off by the end of the file.
  for (const std::vector<std::uint8_t>& tiny :
       {std::vector<std::uint8_t>{0x6A, 0x0F, 0x00, 0x00}, std::vector<std::uint8_t>{0x5C, 0x01}}) {
    const DecompileResult result = fixture.Run(tiny, 1);
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.text.starts_with("'---------------\r\n#org 0x1\r\n")) << result.text;
  }
}

TEST(DecompileWalk, StartOffsetZeroAndMissingRom) {
  DecompileFixture fixture;
  EXPECT_EQ(fixture.Run(RomBuilder(0x100).Build(), 0).status, DecompileResult::Status::kNothing);
  DecompileRequest request;
  request.offset = 0x200;
  DecompilerState state;
  const DecompileResult missing = DecompileFile("/nonexistent/rom.gba", request, state);
  EXPECT_EQ(missing.status, DecompileResult::Status::kFailed);
  EXPECT_EQ(missing.message, "Error 53 \"File not found\".");
}

TEST(DecompileWalk, StateTakesTheGameOfTheRomRead) {
  RomBuilder rom(0x1000);
  rom.Game("AXV").Bytes(0x200, {0x02});
  DecompileRequest request;
  request.offset = 0x200;
  DecompilerState state;
  const DecompileResult result = Decompile(RomImage::FromBytes(rom.Build()), request, state);
  EXPECT_EQ(state.highest_opcode, 0xC5);
  EXPECT_EQ(state.game_code, "AXV");
  EXPECT_EQ(result.StatusText().substr(0, 21), "Script decompiled in ");
  EXPECT_TRUE(result.StatusText().ends_with(" seconds."));
}

}  // namespace
}  // namespace korvex::testing

namespace korvex::testing {
namespace {

// Each pointer operand names its script, its command and where its four bytes
// are, also when more bytes of the command follow it (msgbox's type).
TEST(CollectPointerUses, NamesScriptCommandAndField) {
  RomBuilder rom(0x1000);
  rom.Game("BPR")
      .Bytes(0x200, {0x6A, 0x0F, 0x00})  // lock; loadpointer 0 + callstd 6: a msgbox
      .Pointer(0x203, 0x400)
      .Bytes(0x207, {0x09, 0x06, 0x04})  // call 0x300
      .Pointer(0x20A, 0x300)
      .Bytes(0x20E, {0x02})
      .Bytes(0x300, {0x06, 0x01})  // if 1 goto 0x200 (a loop, read once)
      .Pointer(0x302, 0x200)
      .Bytes(0x306, {0x03});
  const std::uint32_t starts[] = {0x200, 0x300, 0};
  const auto uses = CollectPointerUses(RomImage::FromBytes(rom.Build()), starts);
  std::vector<std::vector<std::uint32_t>> seen;
  for (const PointerUse& use : uses) {
    seen.push_back({use.script, use.command, use.opcode, use.field, use.target});
  }
  EXPECT_EQ(seen, (std::vector<std::vector<std::uint32_t>>{{0x200, 0x201, 0x0F, 0x203, 0x400},
                                                           {0x200, 0x209, 0x04, 0x20A, 0x300},
                                                           {0x300, 0x300, 0x06, 0x302, 0x200}}));
}

}  // namespace
}  // namespace korvex::testing
