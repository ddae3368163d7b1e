/*
 * Pins down how defines, aliases and header files change a script, by compiling it and checking
 * the ROM bytes, the error message or the log. Most rules follow from the compiler's two passes:
 * names are collected in the first and substituted into the text before the second, so a define
 * also acts on lines above it. Headers are written into the fixture's folder before the compile,
 * which serves as program folder by default. The last test skips the compiler and drives
 * `SymbolTable` directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "compiler/symbol_table.h"
#include "support/compile_fixture.h"

namespace korvex::testing {
namespace {

using Symbols = CompileFixture;

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // compile reads it. Binary mode keeps the line breaks as given.
  std::ofstream(path, std::ios::binary) << text;
}

// `myflag` is used one line before its define. Were `last` replaced before `lastresult`, the
// latter would turn into `0x1result`.
TEST_F(Symbols, DefinesActOnTheWholeScriptAndLongerNamesGoFirst) {
  CompileResult result = Compile(
      "#org 0x1000\nsetflag myflag\n#define myflag 0x200\n#define last 0x1\n"
      "#define lastresult 0x800d\nsetvar lastresult last");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0x1000, 8)), "29 00 02 16 0D 80 01 00");
}

TEST_F(Symbols, SubstitutionReachesInsideNumbers) {
  // "0x1000" becomes "051000", still inside the ROM; "0x8000" becomes "058000".
  CompileResult result = Compile("#define x 5\n#org 0x1000\nsetvar 0x8000 0x10");
  EXPECT_EQ(result.message, "Error 6 \"Overflow\" on line 3.\nWrong parameter type.\n");
}

TEST_F(Symbols, FirstDefinitionWinsAndBothLinesAreLogged) {
  CompileResult result = Compile("#define a 1\n#define a 2\n#org 0x1000\nsetbyte a");
  ASSERT_TRUE(result.success) << result.message;
  // 01 is the value of the first define; the second is logged below but has no effect.
  EXPECT_EQ(Hex(RomBytes(0x1000, 2)), "0E 01");
  std::vector<std::string> body = Body(result);
  EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + 6),
            (std::vector<std::string>{"1 - #DEFINE", " > sSymbol = A", " > sValue = 1",
                                      "2 - #DEFINE", " > sSymbol = A", " > sValue = 2"}));
}

// The name and the hex digits are upper-cased while the `x` of the prefix stays small.
TEST_F(Symbols, DefineLogShowsValueInUpperCaseWithHexPrefix) {
  CompileResult result = Compile("#define flag_a 0x1f\n#const other 12");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Body(result),
            (std::vector<std::string>{"1 - #DEFINE", " > sSymbol = FLAG_A", " > sValue = 0x1F",
                                      "2 - #CONST", " > sSymbol = OTHER", " > sValue = 12"}));
}

TEST_F(Symbols, UndefineActsOnTheWholeScript) {
  // `#undefine` stands below the use and still removes the name, because the values are only put
  // in after the first pass has read the whole script.
  CompileResult result = Compile("#define v 0x5\n#org 0x1000\nsetbyte v\n#undefine v");
  EXPECT_EQ(result.message, "Error 13 \"Type mismatch\" on line 3.\nMissing #define.\n");
  result = CompileAgain("#define v 0x5\n#undefineall\n#org 0x1000\nsetbyte v");
  EXPECT_EQ(result.message, "Error 13 \"Type mismatch\" on line 4.\nMissing #define.\n");
}

TEST_F(Symbols, AliasesRenameKeywordsInBothPasses) {
  // `fin` becomes another word for `end`, which compiles to 02.
  CompileResult result = Compile("#alias end fin\n#org 0x1000\nfin\n");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0x1000, 1)), "02");
  EXPECT_EQ(Body(result)[0], "1 - #ALIAS");
  EXPECT_EQ(Body(result)[1], " > sSymbol = end");
  EXPECT_EQ(Body(result)[2], " > sAlias = fin");
  // An alias acts on the first pass only from its own line on.
  result = CompileAgain("#org 0x1000\nfin\n#alias end fin");
  EXPECT_EQ(result.message, "Unknown keyword \"fin\" at line 2.");
  // Removed anywhere, it is gone for the second pass.
  result = CompileAgain("#alias end fin\n#org 0x1000\nfin\n#unalias end");
  EXPECT_EQ(result.message, "Unknown keyword \"fin\" at line 3.");
}

TEST_F(Symbols, DefineListNumbersWithPadding) {
  std::string script;
  for (int i = 1; i <= 10; ++i)
    script += "#define name" + std::to_string(i) + "z 0x" + std::to_string(i) + "\n";
  script += "#definelist";
  CompileResult result = Compile(script);
  ASSERT_TRUE(result.success) << result.message;
  std::vector<std::string> body = Body(result);
  // `Body` leaves this ruler in place since no `DYNAMIC_OFFSET 1` line follows it.
  auto ruler = std::find(body.begin(), body.end(), std::string(37, '-'));
  // The lines around the ruler are read through the iterator, so the test must stop here if it was
  // not found.
  ASSERT_NE(ruler, body.end());
  EXPECT_EQ(*(ruler - 1), "11 - #DEFINELIST");
  EXPECT_EQ(*(ruler + 1), "#01 - [NAME1Z] > 0x1");
  EXPECT_EQ(*(ruler + 10), "#10 - [NAME10Z] > 0x10");
  EXPECT_EQ(*(ruler + 11), std::string(37, '-'));
}

TEST_F(Symbols, HeadersAreReadOncePerCompileAndFromTheirFolders) {
  WriteText(dir / "std.ivh", "#define std_value 0x7 ' comment\n#alias setbyte sb\n");
  // The file is `Extra.ivh` while the script asks for `extra.ivh`, so the lookup must ignore case.
  // Its second value for `std_value` loses to the 0x7 from `std.ivh`, which was read earlier.
  WriteText(dir / "Extra.ivh",
            "#define extra_value 0x8\n#define std_value 0x9\n/* #define hidden 1\n*/\n");
  WriteText(dir / "sub" / "inner.ivh", "#define inner_value 0x3\n");
  CompileResult result = Compile(
      "#include extra.ivh extra.ivh\n#include sub\\inner.ivh\n#include extra.ivh\n#org 0x1000\n"
      "sb std_value\nsetbyte extra_value\nsetbyte inner_value");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0x1000, 6)), "0E 07 0E 08 0E 03");
  // A repeated name is still logged each time it is listed.
  EXPECT_EQ(Body(result)[1], " > sFile = extra.ivh");
  EXPECT_EQ(Body(result)[2], " > sFile = extra.ivh");
  result = CompileAgain("#org 0x1000\nsetbyte hidden");
  EXPECT_FALSE(result.success);
  result = CompileAgain("#include missing.ivh");
  EXPECT_EQ(result.message, "Error 53 \"File not found\" on line 1.\n");
}

TEST_F(Symbols, BatchHeadersAreReadAfterStdAndMissingOnesFailBeforeAnyLine) {
  WriteText(dir / "std.ivh", "#define shared 0x1\n");
  WriteText(dir / "batch.ivh", "#define shared 0x2\n#define only_batch 0x3\n");
  request.extra_headers = {(dir / "batch.ivh").string()};
  CompileResult result =
      Compile("#define only_batch 0x4\n#org 0x1000\nsetbyte shared\nsetbyte only_batch");
  ASSERT_TRUE(result.success) << result.message;
  // `shared` is 1 from `std.ivh` and `only_batch` is 3 from the batch header, which puts the
  // reading order at std, batch, script, with the first definition winning.
  EXPECT_EQ(Hex(RomBytes(0x1000, 4)), "0E 01 0E 03");
  // Left out, std.ivh gives way to the batch header.
  request.read_std_header = false;
  result = CompileAgain("#org 0x1000\nsetbyte shared");
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(Hex(RomBytes(0x1000, 2)), "0E 02");
  request.extra_headers = {(dir / "gone.ivh").string()};
  request.script_path = "a.ivc";
  result = CompileAgain("#org 0x1000\nend");
  // The message has no line number and names the script, not the header that could not be found.
  EXPECT_EQ(result.message, "Error 53 \"File not found\".\nFile: \"a.ivc\".\n");
}

// The substitution between the passes against the plain whole-buffer rewrite it
// stands for: each name, longest-sorting first, replaced everywhere in turn.
TEST(SymbolSubstitution, EqualsTheSequentialWholeBufferRewrite) {
  compiler::SymbolTable symbols;
  symbols.AddDefine("ab", "b");
  symbols.AddDefine("b", "cc");
  symbols.AddDefine("c", "x1");
  symbols.AddDefine("x", "0y");
  symbols.AddDefine("z", "ab");
  symbols.AddAlias("msgbox", "mb");
  std::vector<std::string> lines = {
      "setvar ab abab", "mb c", "#define ab c", "= ab text", "bb", "z zab", "#alias z ab"};
  // The expected text is built by replacing one name after the other in each whole line, so a
  // later name also acts on what an earlier one put in.
  std::vector<std::string> expected = lines;
  std::vector<std::pair<std::string, std::string>> order = {
      {"z", "ab"}, {"x", "0y"}, {"mb", "msgbox"}, {"c", "x1"}, {"b", "cc"}, {"ab", "b"}};
  // Descending order puts a longer name before its own prefix. It also puts `b` before `ab`, so
  // `ab` turns into `acc` and the define of `ab` finds nothing left to replace.
  std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (std::string& line : expected) {
    // Some lines are left alone altogether, and in others only the part from this position on is
    // rewritten, such as the value of a define but not its name.
    std::size_t start = compiler::SubstitutionStart(line);
    if (start == std::string::npos) continue;
    std::string tail = line.substr(start);
    for (auto& [find, value] : order) compiler::ReplaceAll(tail, find, value);
    line = line.substr(0, start) + tail;
  }
  symbols.SubstituteAll(lines);
  EXPECT_EQ(lines, expected);
  // These fixed results guard against an error in `SubstitutionStart` or `ReplaceAll`, which the
  // expected text relies on as well.
  EXPECT_EQ(lines[0], "setvar acc accacc");
  EXPECT_EQ(lines[2], "#define ab x1");
  EXPECT_EQ(lines[3], "= ab text");
  EXPECT_EQ(lines[5], "acc accacc");
  EXPECT_EQ(lines[6], "#alias z ab");
}

}  // namespace
}  // namespace korvex::testing
