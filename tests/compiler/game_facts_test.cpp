// What each game's interpreter does with the commands, as the decompiler and the
// checker see it: where a script ends, and the warnings on commands a game reads
// or runs otherwise than their names and the table say.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "compiler/check.h"
#include "core/command_database.h"
#include "decompiler/decompiler.h"
#include "support/check_text.h"
#include "support/rom_builder.h"

namespace korvex::testing {
namespace {

// The command as a script writes it, every parameter 0.
std::string ZeroLine(const CommandRecord& record) {
  std::string line = record.opcode == 0x5C ? "trnbattle" : record.name;
  for (int p = 0; p < record.param_count; ++p) line += " 0x0";
  return line;
}

// The decompiler ends a script after the command when it shows nothing of the
// waitstate that follows; the checker when it calls that waitstate unreachable.
// Zero parameter bytes a game does not read run as nop, so they change neither.
TEST(GameFlow, DecompilerAndCheckerAgreeOnEveryOpcodeOfEveryGame) {
  const CommandDatabase& db = CommandDatabase::Instance();
  for (const std::string game : {"AXV", "BPR", "BPE"}) {
    std::set<int> ending;
    for (const CommandRecord& record : db.Records()) {
      if (record.opcode > HighestOpcodeForGame(game)) continue;
      std::vector<std::uint8_t> bytes(record.total_size, 0x00);
      bytes[0] = record.opcode;
      bytes.insert(bytes.end(), {0x27, 0x02});  // waitstate, end
      RomBuilder rom(0x1000);
      rom.Game(game).Bytes(0x200, std::span<const std::uint8_t>(bytes));
      DecompileRequest request;
      request.offset = 0x200;
      request.options.comments = false;
      DecompilerState state;
      const DecompileResult decompiled =
          Decompile(RomImage::FromBytes(rom.Build()), request, state);
      ASSERT_TRUE(decompiled.ok()) << record.name;
      const bool decompiler_ends = decompiled.text.find("waitstate") == std::string::npos;

      const CheckResult checked =
          CheckText("#org 0x200\n" + ZeroLine(record) + "\nwaitstate\nend\n", game);
      bool checker_ends = false;
      for (const Problem& p : checked.problems) {
        EXPECT_NE(p.severity, Severity::kError) << game << " " << record.name << ": " << p.message;
        checker_ends = checker_ends || (p.line == 3 && p.code == "unreachable");
      }
      EXPECT_EQ(decompiler_ends, checker_ends) << game << " " << record.name << "\n"
                                               << decompiled.text;
      if (decompiler_ends) ending.insert(record.opcode);
    }
    // end, return, goto, gotostd, returnram, killscript, gotopostbattlescript,
    // gotobeatenscript and vgoto of each game's script_cmd_table; gotonative (0x24)
    // comes back once its native function is done.
    EXPECT_EQ(ending, (std::set<int>{0x02, 0x03, 0x05, 0x08, 0x0C, 0x0D, 0x5E, 0x5F, 0xB9}))
        << game;
  }
}

// "LINE:CODE" of each warning.
std::vector<std::string> Warnings(const CheckResult& result) {
  std::vector<std::string> out;
  for (const Problem& p : result.problems) {
    EXPECT_EQ(p.severity, Severity::kWarning) << p.message;
    out.push_back(std::to_string(p.line) + ":" + p.code);
  }
  return out;
}

TEST(GameWarnings, EachGameWarnsOfWhatItDoesOtherwise) {
  struct Case {
    const char* what;
    const char* game;
    const char* lines;  // after "#org 0x100"
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // ScrCmd_settrainerflag is 0x61 and ScrCmd_cleartrainerflag 0x62 in all three tables.
      {"trainer flags, Ruby",
       "AXV",
       "cleartrainerflag 0x1\nsettrainerflag 0x1",
       {"2:game-effect", "3:game-effect"}},
      {"trainer flags, FireRed",
       "BPR",
       "cleartrainerflag 0x1\nsettrainerflag 0x1",
       {"2:game-effect", "3:game-effect"}},
      {"trainer flags, Emerald",
       "BPE",
       "cleartrainerflag 0x1\nsettrainerflag 0x1",
       {"2:game-effect", "3:game-effect"}},
      // Emerald's table has ScrCmd_nop1 at 0xC7 to 0xCC and 0xD0.
      {"Emerald's empty handlers",
       "BPE",
       "textcolor 0x2\ncmdc8\nsignmsg\ncomparehiddenvar 0x0 0x0\nsetworldmapflag 0x1",
       {"2:game-nop", "3:game-nop", "4:game-nop", "5:game-nop", "6:game-nop"}},
      {"FireRed runs them", "BPR", "textcolor 0x2\nsignmsg\nsetworldmapflag 0x1", {}},
      // ScrCmd_comparestat of FireRed reads a byte and a dword; Ruby has no 0xCC.
      {"FireRed's comparestat", "BPR", "comparehiddenvar 0x0 0x0", {"2:disputed-layout"}},
      // ScrCmd_hidemoneybox reads its x and y in Ruby only; zeros run as nop.
      {"hidemoney, Ruby", "AXV", "hidemoney 0x1 0x2", {}},
      {"hidemoney of zeros, FireRed", "BPR", "hidemoney 0x0 0x0", {}},
      {"hidemoney, FireRed", "BPR", "hidemoney 0x0 0x2", {"2:disputed-layout"}},
      {"hidemoney, Emerald", "BPE", "hidemoney 0x1 0x0", {"2:disputed-layout"}},
      // FireRed's ScrCmd_initclock reads nothing; Ruby's and Emerald's two variables.
      {"initclock, Ruby", "AXV", "cmd2c 0x0 0x0", {"2:disputed-layout"}},
      {"initclock of zeros, FireRed", "BPR", "cmd2c 0x0 0x0", {}},
      {"initclock, FireRed", "BPR", "cmd2c 0x1 0x0", {"2:disputed-layout"}},
      // ScrCmd_drawbox reads its four bytes in Ruby only.
      {"drawbox, Ruby", "AXV", "showbox 0x0 0x0 0x1 0x1", {}},
      {"drawbox, Emerald", "BPE", "showbox 0x0 0x0 0x1 0x1", {"2:disputed-layout"}},
  };
  for (const Case& c : cases) {
    const CheckResult result = CheckText("#org 0x100\n" + std::string(c.lines) + "\n", c.game);
    EXPECT_EQ(result.failure, "") << c.what;
    EXPECT_EQ(Warnings(result), c.expected) << c.what;
  }
}

TEST(GameWarnings, MessagesSayWhatTheGameDoes) {
  struct Case {
    const char* game;
    const char* line;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"BPR", "cleartrainerflag 0x1",
       "In the games command 0x61 (\"cleartrainerflag\") sets the trainer's flag, whatever its "
       "name says; the name is kept for existing scripts."},
      {"BPE", "settrainerflag 0x1",
       "In the games command 0x62 (\"settrainerflag\") clears the trainer's flag, whatever its "
       "name says; the name is kept for existing scripts."},
      {"BPE", "textcolor 0x2",
       "In Emerald command 0xC7 (\"textcolor\") does nothing and reads no parameter: the 1 byte "
       "written after it (0x2) runs as commands."},
      {"BPE", "setworldmapflag 0x1234",
       "In Emerald command 0xD0 (\"setworldmapflag\") does nothing and reads no parameter: the 2 "
       "bytes written after it (0x34 0x12) run as commands."},
      {"BPE", "signmsg",
       "In Emerald command 0xCA (\"signmsg\") does nothing and reads no parameter."},
      {"BPG", "hidemoney 0x1 0x0",
       "LeafGreen reads command 0x94 (\"hidemoney\") without parameters: 1 byte, 2 fewer than "
       "the 3 written here."},
      {"AXP", "cmd2c 0x8000 0x8001",
       "Sapphire reads command 0x2C (\"cmd2c\") as two variables (the hour and minute a clock is "
       "set to): the same 5 bytes."},
  };
  for (const Case& c : cases) {
    const CheckResult result = CheckText("#org 0x100\n" + std::string(c.line) + "\n", c.game);
    ASSERT_EQ(result.problems.size(), 1u) << c.line;
    EXPECT_EQ(result.problems[0].message, c.message);
  }
}

}  // namespace
}  // namespace korvex::testing
