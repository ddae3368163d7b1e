// The lexer on the lines where the language's rules meet: comments inside text,
// block comments that open, close or are cut by a line comment, labels against
// words, numbers against pointers, directives.
#include "compiler/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/line_preparation.h"

namespace korvex::compiler {
namespace {

// A letter per character of the line: its token's kind, "." for none.
std::string Kinds(std::string_view line, const std::vector<Token>& tokens) {
  std::string out(line.size(), '.');
  for (const Token& token : tokens) {
    static constexpr char kLetters[] = "/tlnpdw";
    for (std::size_t i = token.start; i < token.start + token.length; ++i)
      out[i] = kLetters[static_cast<int>(token.kind)];
  }
  return out;
}

TEST(LexerTest, TokenKindsAndSpans) {
  struct Case {
    std::string line;
    bool in_comment;
    // / comment, t text line, l label, n number, p pointer, d directive, w word
    std::string kinds;
    bool runs_on;
  };
  const std::vector<Case> cases = {
      {"msgbox @hi 0x6 ; note", false, "wwwwww.lll.nnn.//////", false},
      {"#org 0x8800000", false, "dddd.ppppppppp", false},
      {"call 134217728 0x100000000", false, "wwww.ppppppppp.nnnnnnnnnnn", false},
      {"goto #org", false, "wwww.wwww", false},  // a directive only as the first word
      {" #org @x", false, ".wwww.ll", false},    // a leading space makes an empty first word
      {"@ @a me@x", false, "l.ll.wwww", false},  // "@" alone is a label without a name
      {"setvar -5 +7 0X1F &h10 0x 5a $10", false, "wwwwww.nn.nn.nnnn.nnnn.ww.ww.www", false},
      {"setvar\t1 2", false, "wwwwwwww.n", false},  // a tab stays inside its word
      {"end'x", false, "www//", false},
      {"end //x", false, "www.///", false},
      {"a/b 1", false, "www.n", false},  // one "/" is no comment
      {"= it's; a // b", false, "tttttttttttttt", false},
      {"= a /* b", false, "tttt////", true},
      {"= a */ b /* c", false, "ttttttttt////", false},  // a "*/" anywhere closes it
      {"end /* x", false, "www.////", true},
      {"setvar 0x8000 /* x */ 1", false, "wwwwww.nnnnnn./////////", false},
      {"end ' x /*", false, "www.//////", false},       // the line comment comes first
      {"end /* x ' */", false, "www./////////", true},  // ... and takes the "*/" with it
      {"a */ b /* c", false, "w.ww.w.////", false},
      {"x */ 12", true, "////.nn", false},
      {"x */=a ' b /* c", true, "////ttttttttttt", false},
      {"*/end /* x", true, "//www.ww.w", false},  // no comment opens after one closed
      {"*/end ; x", true, "//www.///", false},
      {"end", true, "///", true},
      {"", false, "", false},
      {"", true, "", true},
  };
  std::vector<Token> tokens;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LexLine(c.line, c.in_comment, tokens), c.runs_on);
    EXPECT_EQ(Kinds(c.line, tokens), c.kinds);
  }
}

TEST(LexerTest, WordsCountAsTheCompilerSplitsThem) {
  std::vector<Token> tokens;
  LexLine("setvar  0x8000 1", false, tokens);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].index, 0u);
  EXPECT_EQ(tokens[1].index, 2u);  // two spaces: an empty word between
  EXPECT_EQ(tokens[2].index, 3u);
  EXPECT_EQ(TokenAt(tokens, 6), &tokens[0]);  // the end of a word is still on it
  EXPECT_EQ(TokenAt(tokens, 7), nullptr);
  EXPECT_EQ(TokenAt(tokens, 8), &tokens[1]);
}

TEST(LexerTest, NumbersInTheCompilersSyntax) {
  EXPECT_EQ(ReadNumberText("0xFFFFFFFF")->value, 0xFFFFFFFFLL);
  EXPECT_TRUE(ReadNumberText("0x100000000")->too_big);
  EXPECT_EQ(ReadNumberText("-12")->value, -12);
  EXPECT_TRUE(ReadNumberText("&H1f")->hex);
  for (const char* not_number : {"", "-", "0x", "&H", "1f", "0xg", "$10", "1.5"})
    EXPECT_FALSE(ReadNumberText(not_number)) << not_number;
}

TEST(LexerTest, PreparedLinesAndWhereTheyStart) {
  std::vector<std::size_t> starts;
  const std::vector<std::string> prepared = PrepareLines(
      {"#ORG 0x1 ' x", "/* a", "b", "c */#Org @X ; y", "= Keep ' this /* cut", "end", "*/End"},
      &starts);
  EXPECT_EQ(prepared,
            (std::vector<std::string>{"#org 0x1", "", "", "#org @x", "= Keep ' this ", "", "end"}));
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 0, 0, 4, 0, 0, 2}));
}

}  // namespace
}  // namespace korvex::compiler
