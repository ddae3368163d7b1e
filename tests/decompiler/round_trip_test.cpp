// Decompiled text compiles back to the very bytes it came from.
#include <gtest/gtest.h>

#include <random>

#include "compiler/compiler.h"
#include "core/command_database.h"
#include "core/windows1252.h"
#include "support/decompile_fixture.h"

namespace korvex::testing {
namespace {

// The fixed offsets of the generated script lie below 0x4000, which leaves the half from 0x8000 on
// as free space for the refactored copy.
constexpr std::uint32_t kRomSize = 0x10000;
const std::string kHeaders = std::string(KORVEX_SOURCE_DIR) + "/resources";

// Writes upper-case digits without leading zeros. The longest result, 0xFFFFFFFF, needs 11
// characters with its terminator, so the buffer is large enough.
std::string Hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// A script of every kind of command for one game, with its texts, braille,
// movements and marts, all at fixed offsets. The main script is at 0x1000.
std::string GeneratedScript(const GameProfile& profile, std::uint32_t seed) {
  // The numbers of mt19937 are fixed by the C++ standard, and taking remainders avoids the
  // library's distributions, whose results may differ. A failing seed therefore gives the same
  // numbers on another platform.
  std::mt19937 random(seed);
  auto byte = [&] { return Hex(random() % 0x100); };
  // Half of the draws are aimed at values that can have names: 0x800C to 0x800F, or 0 to 419. The
  // other half can be any 16-bit value, so plain numbers are tried as well.
  auto word = [&] {
    switch (random() % 4) {
      case 0:
        return Hex(0x800C + random() % 4);  // the variables with names
      case 1:
        return Hex(random() % 420);  // items, species and attacks with names
      default:
        return Hex(random() % 0x10000);
    }
  };
  auto dword = [&] { return Hex(static_cast<std::uint32_t>(random())); };
  // The compiler banks values below 0x2000000, so stored pointers are 0 or above.
  auto pointer = [&] { return Hex(random() % 2 ? 0 : 0x2000000 + random() % 0x8000000); };
  // These are the #org offsets further down plus 0x8000000, so 0x8002000 is the text at 0x2000. If
  // one side is moved, the other has to follow, or the commands point at blank space.
  const std::string text = "0x8002000", text2 = "0x8002040", sub = "0x8001800", jump = "0x8001900",
                    move = "0x8003000", mart = "0x8003100", braille = "0x8003200";

  // The main script has to stay within the 0x800 bytes up to 0x1800, where the called script
  // starts; longer code would overlap it.
  std::vector<std::string> lines = {"#org 0x1000",
                                    "lock",
                                    "faceplayer",
                                    "msgbox " + text + " 0x6",
                                    "msgbox " + text2 + " 0x2",
                                    "loadpointer 0x0 " + text,
                                    "loadpointer 0x1 " + text2,
                                    "if 0x1 goto " + jump,
                                    "if 0x0 call " + sub,
                                    "call " + sub,
                                    "giveitem 0xD 0x1 0x0",
                                    "giveitem 0x800d 0x2 0x1",
                                    "giveitem2 0x4 0x2 0x13c",
                                    "giveitem3 0x5",
                                    "copyvarifnotzero 0x8000 0x800d",
                                    "copyvarifnotzero 0x8005 0x1",
                                    "wildbattle 0x19 0x5 0x0",
                                    "wildbattle2 0x19 0x5 0xd 0x5",
                                    "setwildbattle 0x1 0x2 0x3",
                                    "applymovement 0xff " + move,
                                    "applymovement 0x3 " + move,
                                    "applymovementpos 0x800f " + move + " 0x1 0x2",
                                    "pokemart " + mart,
                                    "pokemart2 " + mart,
                                    "braille " + braille,
                                    "bufferstring 0x0 " + text,
                                    "preparemsg " + text,
                                    "preparemsg2 " + text2,
                                    "virtualmsgbox " + text,
                                    "virtualbuffer 0x1 " + text2,
                                    "virtualcall " + sub,
                                    "virtualcallif 0x1 " + sub,
                                    "virtualgotoif 0x1 " + jump,
                                    "nop",
                                    "nop",
                                    "nop"};
  // The kind decides how many pointers follow. Kind 3 has one text, kinds 0 and 5 have two, and
  // kinds 1 and 2 have two and a script. Kinds 4 and 7 have three texts, and kinds 6 and 8 have
  // three and a script. Kind 6 thus becomes text, text2, text2, sub.
  for (const std::string kind : {"0x0", "0x1", "0x2", "0x3", "0x4", "0x5", "0x6", "0x7", "0x8"}) {
    std::string line = "trainerbattle " + kind + " " + word() + " 0x0 " + text;
    if (kind != "0x3") line += " " + text2;
    if (kind == "0x1" || kind == "0x2") line += " " + sub;
    if (kind == "0x4" || kind == "0x7") line += " " + text;
    if (kind == "0x6" || kind == "0x8") line += " " + text2 + " " + sub;
    lines.push_back(line);
  }
  if (profile.emerald_statements) {
    lines.insert(lines.end(), {"registernav 0x5", "cmdd3 0x1234", "cmdd4", "preparemsg3 " + text,
                               "pokenavcall " + text2});
  }
  // Every other command the game knows, with random parameters. Those with a form
  // or pointers of their own and those that end a script stand elsewhere.
  static constexpr int kOwnReading[] = {0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0C,
                                        0x0D, 0x0F, 0x1A, 0x24, 0x4F, 0x50, 0x5C, 0x5E, 0x5F,
                                        0x67, 0x78, 0x85, 0x86, 0x87, 0x88, 0x9B, 0xB6, 0xB9,
                                        0xBA, 0xBB, 0xBC, 0xBD, 0xBF, 0xD3, 0xD4, 0xDB, 0xDF};
  const CommandDatabase& db = CommandDatabase::Instance();
  for (int opcode = 0; opcode <= profile.highest_opcode; ++opcode) {
    // An opcode in the list is passed over in this loop only. When a command gets a form of its
    // own, its opcode belongs in the list and a line for it among the fixed ones.
    if (std::find(std::begin(kOwnReading), std::end(kOwnReading), opcode) !=
        std::end(kOwnReading)) {
      continue;
    }
    const CommandRecord& record = db.Record(opcode);
    std::string line = record.name;
    // The arguments follow the order and types of the record, so a command with a byte and a word
    // gets a line such as its name, 0x5F and 0x800D. A value wider than its type would not fit the
    // field.
    for (int i = 0; i < record.param_count; ++i) {
      switch (record.params[i].type) {
        case ParamType::kByte:
          line += " " + byte();
          break;
        case ParamType::kWord:
          line += " " + word();
          break;
        case ParamType::kDword:
          line += " " + dword();
          break;
        case ParamType::kPointer:
          line += " " + pointer();
          break;
      }
    }
    lines.push_back(line);
  }
  if (profile.fire_red_family) {
    lines.insert(lines.end(), {"braille2 " + pointer(), "bufferitems 0x1 0xd 0x2"});
  }
  lines.insert(lines.end(), {"goto " + jump,
                             "",
                             "#org 0x1800",
                             "lock",
                             "return",
                             "",
                             "#org 0x1900",
                             "call 0x8001A00",
                             "call 0x8001A10",
                             "call 0x8001A20",
                             "call 0x8001A30",
                             "call 0x8001A40",
                             "call 0x8001A50",
                             "release",
                             "end",
                             "",
                             "#org 0x1A00",
                             "killscript",
                             "#org 0x1A10",
                             "gotostd 0x2",
                             "#org 0x1A20",
                             "cmd24 0x8012345",
                             "end",
                             "#org 0x1A30",
                             "endtrainerbattle",
                             "#org 0x1A40",
                             "jumpram",
                             "#org 0x1A50",
                             "endtrainerbattle2",
                             "",
                             "#org 0x2000",
                             "= Hello, [player]! Café Œuvre\\nA [Lv] line\\pNext box.",
                             "#org 0x2040",
                             "= A\\hF8\\h01 \\c\\h01\\h02 text",
                             "#org 0x3000",
                             "#raw 0x10 0x11 0x12 0x45 0xFE",
                             "#org 0x3100",
                             "#raw word 0xD 0xE 0x177 0x0",
                             "#org 0x3200",
                             "#braille HELLO, WORLD."});
  std::string source;
  for (const std::string& line : lines) source += line + "\r\n";
  return source;
}

class RoundTrip : public ::testing::TestWithParam<std::string> {
 protected:
  // Filling the ROM with the game's own free-space byte gives the compiler room it recognises as
  // free. Two compilations that start from here can differ only in what their scripts write.
  std::vector<std::uint8_t> Blank() const {
    const GameProfile profile = ProfileForGame(GetParam());
    RomBuilder rom(kRomSize, profile.free_space_byte);
    rom.Game(GetParam());
    return rom.Build();
  }

  // Compiles Windows-1252 script bytes into `bytes`; fails the test on an error.
  std::vector<std::uint8_t> CompileInto(const std::vector<std::uint8_t>& bytes,
                                        const std::string& script,
                                        CompileResult* result_out = nullptr) {
    const auto path = dir_ / "rom.gba";
    RomBuilder rom(bytes.size());
    // The copy starts at offset 0 and so brings the header with it; the game code needn't be set
    // again.
    rom.Bytes(0, std::span<const std::uint8_t>(bytes));
    rom.WriteTo(path);
    CompileRequest request;
    request.rom_path = path.string();
    request.script_text = script;
    request.program_folder = kHeaders;
    // A fresh state for each call keeps definitions from one script from reaching the next.
    CompilerState state;
    const CompileResult result = Compile(request, state);
    // EXPECT is needed because the function returns a value, and ASSERT works only in functions
    // that return void. After a failed compilation the caller therefore still gets the file's
    // bytes and carries on.
    EXPECT_TRUE(result.success) << result.message << "\n---\n" << script;
    if (result_out != nullptr) *result_out = result;
    return ReadFileBytes(path);
  }

  // Works on the bytes in memory, without a file, and with a new state each time, so the result
  // depends only on the arguments and the resource folder.
  std::string DecompileAt(const std::vector<std::uint8_t>& bytes, std::uint32_t offset,
                          const DecompileOptions& options) {
    DecompileRequest request;
    request.offset = offset;
    request.options = options;
    request.program_folder = kHeaders;
    DecompilerState state;
    return Decompile(RomImage::FromBytes(bytes), request, state).text;
  }

  // The é of the sample text is two bytes in UTF-8 but the single byte 0xE9 here. If the text
  // can't be converted, the fixed string takes its place and shows up in the output of a failed
  // compilation.
  static std::string ToScriptFile(const std::string& text) {
    return EncodeWindows1252(FromUtf8(text)).value_or("(not Windows-1252)");
  }

  // GoogleTest creates a new fixture object for each test, so tests don't share this folder.
  // Within a test, each compilation overwrites the same rom.gba.
  TempDir dir_;
};

TEST_P(RoundTrip, EachModeCompilesBackToTheSameBytes) {
  const GameProfile profile = ProfileForGame(GetParam());
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    const std::vector<std::uint8_t> original =
        CompileInto(Blank(), ToScriptFile(GeneratedScript(profile, seed)));
    // If the compiler wrote nothing, both ROMs would be blank and the comparisons below would mean
    // nothing.
    ASSERT_NE(original, Blank());
    for (const DecompileMode mode :
         {DecompileMode::kStrict, DecompileMode::kNormal, DecompileMode::kEnhanced}) {
      for (const bool comments : {true, false}) {
        const std::string text = DecompileAt(original, 0x1000, Options(mode, comments));
        const std::vector<std::uint8_t> again = CompileInto(Blank(), ToScriptFile(text));
        ASSERT_EQ(again.size(), original.size());
        // Comparing byte by byte names the first offset that differs, together with the mode and
        // the text. The size check above keeps the index within both vectors. Three seeds, three
        // modes and comments on or off make 18 round trips per game.
        for (std::size_t i = 0; i < original.size(); ++i) {
          ASSERT_EQ(again[i], original[i])
              << "offset " << std::hex << i << ", mode " << static_cast<int>(mode) << "\n"
              << text;
        }
      }
    }
  }
}

TEST_P(RoundTrip, RefactoredTextCompilesIntoFreeSpace) {
  const GameProfile profile = ProfileForGame(GetParam());
  const std::vector<std::uint8_t> original =
      CompileInto(Blank(), ToScriptFile(GeneratedScript(profile, 7)));
  // The same options as for the refactored text but without a start for free space, so the two
  // texts compared at the end carry no #dynamic line.
  const DecompileOptions labelled = Options(DecompileMode::kEnhanced, true, true);
  const std::string text =
      DecompileAt(original, 0x1000, Options(DecompileMode::kEnhanced, true, true, "8000"));
  ASSERT_TRUE(text.starts_with("#dynamic 0x8000\r\n")) << text;
  CompileResult result;
  // Compiles over the original, so the ROM then holds the old script at 0x1000 and the new copy
  // from 0x8000 on.
  const std::vector<std::uint8_t> moved = CompileInto(original, ToScriptFile(text), &result);
  ASSERT_TRUE(result.success);
  const auto start = std::find_if(result.labels.begin(), result.labels.end(),
                                  [](const DynamicLabel& l) { return l.label == "@start"; });
  ASSERT_NE(start, result.labels.end());
  EXPECT_GE(start->offset, 0x8000u);
  // The copy reads as the same script once offsets are labels.
  EXPECT_EQ(DecompileAt(moved, start->offset, labelled), DecompileAt(original, 0x1000, labelled));
}

// Each code is passed to ProfileForGame and RomBuilder, so a game added here has to be known to
// both.
INSTANTIATE_TEST_SUITE_P(Games, RoundTrip, ::testing::Values("BPR", "AXV", "BPE"));

}  // namespace
}  // namespace korvex::testing
