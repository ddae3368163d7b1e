/*
 * Pins down how the bytes of game text become readable text and how that text becomes bytes again.
 * DecodeText writes characters, bracket names and backslash escapes, with the game code choosing
 * the colour names. The way back takes two steps that must agree: CountText gives the size without
 * the end marker, and EncodeText then fills a buffer one byte larger, writing 0xFF when it meets
 * "\x". Fixed tables settle single cases, while round trips and seeded random strings hold the
 * functions against each other. The hex helpers are checked at the end.
 */
#include "core/text_codec.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "core/windows1252.h"

namespace korvex {
namespace {

using ByteList = std::vector<std::uint8_t>;

// Encodes as the compiler does: count, then encode with "\x" appended into a
// zero-filled buffer of the count plus one.
ByteList Encode(std::u32string_view text) {
  // The count leaves out the end marker, hence the extra byte: "Hello!" counts 6 and gets a buffer
  // of 7.
  ByteList buffer(CountText(text) + 1, 0);
  const EncodeResult result = EncodeText(std::u32string(text) + U"\\x", buffer);
  EXPECT_TRUE(result.ok) << ToUtf8(text);
  // The written count includes the marker, so a full buffer shows that counting and encoding
  // agree. This is checked for every text that goes through the helper.
  EXPECT_EQ(result.written, buffer.size()) << ToUtf8(text);
  return buffer;
}

// Without a game code, colour sequences stay as escapes, because the names belong to particular
// games.
std::string Decode(const ByteList& bytes, std::string_view game = "", bool japanese = false) {
  return ToUtf8(DecodeText(bytes, japanese, game));
}

TEST(DecodeText, FixedRolesEscapesAndNames) {
  struct Case {
    ByteList bytes;
    std::string game;
    std::string text;
  };
  // 0xFF ends the text even right after 0xFC. The byte after 0xF8 or 0xF9 is an argument and is
  // written as "\h", so 0xC2 reads "\hC2" there and not "H". After 0xFC 0x01 a byte from 0x00 to
  // 0x0F becomes a colour name if the game is known. Otherwise 0x01 is written as "\h01" and the
  // next byte decodes as usual: 0x02 gives "Á", and 0x10, which is past the last colour, gives
  // "Œ". An argument missing at the end of the bytes is no error.
  const Case cases[] = {
      {{}, "", ""},
      {{0xFF, 0xC2}, "", ""},
      {{0xC2, 0xD9, 0xE0, 0xE0, 0xE3}, "", "Hello"},  // no end marker: all bytes
      {{0xC2, 0xFF, 0xC2}, "", "H"},
      {{0x00, 0x0A, 0xF7, 0x40}, "", " \\h0A\\hF7\\h40"},
      {{0xFA, 0xFB, 0xFE}, "", "\\l\\p\\n"},
      {{0xFC}, "", "\\c"},
      {{0xFC, 0xFF, 0x01}, "", "\\c"},
      {{0xF8, 0x05, 0xF9, 0xC2}, "", "\\hF8\\h05\\hF9\\hC2"},
      {{0xFC, 0x01, 0x02}, "", "\\c\\h01Á"},
      {{0xFC, 0x01, 0x0A}, "AXV", "[black2_rs]"},
      {{0xFC, 0x01, 0x0A}, "AXP", "[black2_rs]"},
      {{0xFC, 0x01, 0x0A}, "BPR", "[white3_fr]"},
      {{0xFC, 0x01, 0x0A}, "BPG", "[white3_fr]"},
      {{0xFC, 0x01, 0x0A}, "BPE", "[white3_em]"},
      {{0xFC, 0x01, 0x0A}, "XYZ", "\\c\\h01\\h0A"},
      {{0xFC, 0x01, 0x00, 0xFC, 0x01, 0x0F}, "AXV", "[transp_rs][white2_rs]"},
      {{0xFC, 0x01, 0x10}, "BPR", "\\c\\h01Œ"},
      {{0xFC, 0x01}, "BPR", "\\c\\h01"},
      {{0xFC, 0x06, 0x00}, "", "[small]"},
      {{0xFC, 0x06, 0x01}, "", "\\c\\h06À"},
      {{0xFC, 0x06}, "", "\\c\\h06"},
      {{0xFC, 0x15, 0xFC, 0x16}, "", "[jap][west]"},
      {{0xFD, 0x01, 0xFD, 0x05, 0xFD, 0x0D, 0xFD, 0x0E},
       "",
       "[player]\\v\\h05[otherlegend]\\v\\h0E"},
      {{0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0x5F, 0xAF}, "", "[.][\"]\"[']'[Ké]·"},
      {{0x10, 0x25, 0x1B, 0x34}, "", "Œœé[Lv]"},
  };
  for (const Case& c : cases) {
    // The sequence 0xFC 0x01 0x0A appears under six game codes, so a failure has to name the game.
    EXPECT_EQ(Decode(c.bytes, c.game), c.text) << "game '" << c.game << "'";
  }
}

// The character table row by row, as the games define it; "—" stands for a
// byte without a character, which decodes to its "\h" form.
TEST(DecodeText, WesternTableByteByByte) {
  // clang-format off
  const std::vector<std::u32string> rows[16] = {
      {U" ", U"À", U"Á", U"Â", U"Ç", U"È", U"É", U"Ê", U"Ë", U"Ì", U"—", U"Î", U"Ï", U"Ò", U"Ó", U"Ô"},
      {U"Œ", U"Ù", U"Ú", U"Û", U"Ñ", U"ß", U"à", U"á", U"—", U"ç", U"è", U"é", U"ê", U"ë", U"ì", U"—"},
      {U"î", U"ï", U"ò", U"ó", U"ô", U"œ", U"ù", U"ú", U"û", U"ñ", U"º", U"ª", U"—", U"&", U"+", U"—"},
      {U"—", U"—", U"—", U"—", U"[Lv]", U"=", U";", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—"},
      {U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—"},
      {U"—", U"¿", U"¡", U"[PK]", U"[MN]", U"[PO]", U"[Ke]", U"[BL]", U"[OC]", U"[K]", U"Í", U"%", U"(", U")", U"[Po]", U"[Ké]"},
      {U"[ME]", U"[LL]", U"[A]", U"[E]", U"—", U"—", U"—", U"—", U"â", U"—", U"—", U"—", U"—", U"—", U"—", U"í"},
      {U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"[U]", U"[D]", U"[L]", U"[R]", U"—", U"—", U"—"},
      {U"—", U"—", U"—", U"—", U"—", U"<", U">", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—"},
      {U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—", U"—"},
      {U"—", U"0", U"1", U"2", U"3", U"4", U"5", U"6", U"7", U"8", U"9", U"!", U"?", U".", U"-", U"·"},
      {U"[.]", U"[\"]", U"\"", U"[']", U"'", U"[m]", U"[f]", U"[$]", U",", U"[x]", U"/", U"A", U"B", U"C", U"D", U"E"},
      {U"F", U"G", U"H", U"I", U"J", U"K", U"L", U"M", U"N", U"O", U"P", U"Q", U"R", U"S", U"T", U"U"},
      {U"V", U"W", U"X", U"Y", U"Z", U"a", U"b", U"c", U"d", U"e", U"f", U"g", U"h", U"i", U"j", U"k"},
      {U"l", U"m", U"n", U"o", U"p", U"q", U"r", U"s", U"t", U"u", U"v", U"w", U"x", U"y", U"z", U"[>]"},
      {U":", U"Ä", U"Ö", U"Ü", U"ä", U"ö", U"ü", U"—", U"—", U"—", U"\\l", U"\\p", U"\\c", U"\\v", U"\\n", U""},
  };
  // clang-format on
  int single_characters = 0;
  for (int b = 0; b < 256; ++b) {
    // The high half of the byte picks the row and the low half the column: 0xBB is row 11, column
    // 11, which holds "A".
    std::u32string expected = rows[b >> 4][b & 0x0F];
    // The dash is a placeholder in this table only: byte 0x0A, for example, is expected as "\h0A".
    if (expected == U"—") expected = FromUtf8("\\h" + HexPad(b, 2));
    // Counted after the placeholder is replaced, so "\h" forms, bracket names, two-character
    // escapes and the empty entry of 0xFF stay out.
    if (expected.size() == 1) ++single_characters;
    const ByteList bytes{static_cast<std::uint8_t>(b)};
    EXPECT_EQ(ToUtf8(DecodeText(bytes, false, "")), ToUtf8(expected)) << "byte " << b;
  }
  EXPECT_EQ(single_characters, 133);  // what the encoding table inverts
}

TEST(DecodeText, JapaneseTableRomajiAndWesternUpperHalf) {
  const std::string hiragana =
      "a i u e o ka ki ku ke ko sa shi su se so "
      "ta chi tsu te to na ni nu ne no ha hi fu he ho ma "
      "mi mu me mo ya yu yo ra ri ru re ro wa wo n a "
      "i u e o ya yu yo ga gi gu ge go za ji zu ze "
      "zo da dji du de do ba bi bu be bo pa pi pu pe po tsu";
  // The second half of the table has the same syllables in capitals, so one list serves both. The
  // cast to unsigned char is there because toupper is undefined for negative values.
  std::string katakana = hiragana;
  for (char& c : katakana) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string decoded;
  // 0x01 to 0xA0 are 160 bytes, 80 for each half. Decoding them one at a time allows a space
  // between syllables, which the decoder itself does not add.
  for (int b = 0x01; b <= 0xA0; ++b) {
    decoded += Decode({static_cast<std::uint8_t>(b)}, "", true);
    decoded += b == 0xA0 ? "" : " ";
  }
  EXPECT_EQ(decoded, hiragana + " " + katakana);
  // From 0xA1, the digit "0", upwards both tables must give the same text.
  for (int b = 0xA1; b < 0xFF; ++b) {
    // These four bytes introduce an argument byte, so they are left out of this comparison of
    // plain characters.
    if (b == 0xF8 || b == 0xF9 || b == 0xFC || b == 0xFD) continue;
    const ByteList bytes{static_cast<std::uint8_t>(b)};
    EXPECT_EQ(Decode(bytes, "", true), Decode(bytes)) << "byte " << b;
  }
  // Touches the borders of the table: 0x50 is the last lower-case syllable, 0x51 the first in
  // capitals, 0xA0 the last of those, and 0xA1 the first byte shared with the Western table.
  EXPECT_EQ(Decode({0x00, 0x01, 0x0C, 0x50, 0x51, 0x5C, 0xA0, 0xA1, 0xBB, 0xFE}, "", true),
            " ashitsuASHITSU0A\\n");
  // Colour sequences of a Japanese text stay as decoded, even for colour 0.
  EXPECT_EQ(Decode({0xFC, 0x01, 0x00, 0xFC, 0x01, 0x02}, "BPR", true), "\\c\\h01 \\c\\h01i");
  // Names other than colours are still used in Japanese text.
  EXPECT_EQ(Decode({0xFD, 0x01, 0xFC, 0x06, 0x00}, "BPR", true), "[player][small]");
}

TEST(EncodeText, EscapesCodesAndNames) {
  struct Case {
    std::u32string text;
    ByteList bytes;  // the end marker included
  };
  // The whole text settles on one game's colour names. In "[red_rs][red_fr]" the "_rs" wins, so
  // "[red_fr]" is no name: its brackets and the underscore become spaces (0x00) and the letters
  // are encoded one by one. The names in braces such as "[player]" and the colours ignore case,
  // while codes such as "[Lv]" do not. "\h" needs two hex digits, so "\h1" falls apart into a
  // space, "h" and "1". In "\\n" the first backslash becomes a space and the second still forms
  // the line break 0xFE.
  const Case cases[] = {
      {U"", {0xFF}},
      {U"Hello!", {0xC2, 0xD9, 0xE0, 0xE0, 0xE3, 0xAB, 0xFF}},
      {U"[player]", {0xFD, 0x01, 0xFF}},
      {U"[PlAyEr]", {0xFD, 0x01, 0xFF}},
      {U"\\v\\h01", {0xFD, 0x01, 0xFF}},
      {U"\\V\\H01", {0xFD, 0x01, 0xFF}},
      {U"[otherteamleader][rival]", {0xFD, 0x0B, 0xFD, 0x06, 0xFF}},
      {U"[small][JAP][West]", {0xFC, 0x06, 0x00, 0xFC, 0x15, 0xFC, 0x16, 0xFF}},
      {U"\\c\\l\\n\\p\\C\\L\\N\\P", {0xFC, 0xFA, 0xFE, 0xFB, 0xFC, 0xFA, 0xFE, 0xFB, 0xFF}},
      {U"\\hfa\\HFA\\h0a", {0xFA, 0xFA, 0x0A, 0xFF}},
      // A bad "\h" is a space for the backslash and characters for the rest.
      {U"\\hzz", {0x00, 0xDC, 0xEE, 0xEE, 0xFF}},
      {U"\\h1", {0x00, 0xDC, 0xA2, 0xFF}},
      {U"\\q", {0x00, 0xE5, 0xFF}},
      {U"a\\", {0xD5, 0x00, 0xFF}},
      {U"\\\\n", {0x00, 0xFE, 0xFF}},
      // Bracket codes are matched with their exact case; a stray "[" is a space.
      {U"[Lv][PK][Ké][K][x][>][\"]\"['].",
       {0x34, 0x53, 0x5F, 0x59, 0xB9, 0xEF, 0xB1, 0xB2, 0xB3, 0xAD, 0xFF}},
      {U"[lv]", {0x00, 0xE0, 0xEA, 0x00, 0xFF}},
      {U"[[Lv]", {0x00, 0x34, 0xFF}},
      {U"[", {0x00, 0xFF}},
      {U"[]", {0x00, 0x00, 0xFF}},
      {U"Œœ", {0x10, 0x25, 0xFF}},
      {U"©~", {0x00, 0x00, 0xFF}},  // codes without a byte
      // Colour names: one game's, picked by "_rs", then "_fr", then "_em".
      {U"[red_rs][red_fr]",
       {0xFC, 0x01, 0x02, 0x00, 0xE6, 0xD9, 0xD8, 0x00, 0xDA, 0xE6, 0x00, 0xFF}},
      {U"[red_fr]", {0xFC, 0x01, 0x04, 0xFF}},
      {U"[RED_FR] _fr", {0xFC, 0x01, 0x04, 0x00, 0x00, 0xDA, 0xE6, 0xFF}},
      {U"[limegreen_em][limegreen2_em][LimeGreen2_EM]",
       {0xFC, 0x01, 0x0D, 0xFC, 0x01, 0x0D, 0xFC, 0x01, 0x0D, 0xFF}},
      {U"[white2_frt]", {0xFC, 0x01, 0x05, 0xFF}},
      {U"[transp_rst][black_rst]", {0xFC, 0x01, 0x0F, 0xFC, 0x01, 0x00, 0xFF}},
      {U"[darknavyblue_fr][transp2_emt]",
       {0xFC, 0x01, 0x0F, 0x00, 0xE8, 0xE6, 0xD5, 0xE2, 0xE7, 0xE4, 0xA3, 0x00, 0xD9, 0xE1, 0xE8,
        0x00, 0xFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.text), c.bytes) << ToUtf8(c.text);
  }
}

// Each game's colours 0x00 to 0x0F: decoding writes the main list, encoding takes
// the main and the alternative list.
TEST(ColourNames, EveryGameBothListsInColourOrder) {
  struct Game {
    std::string code;
    std::string main;
    std::string alternative;
  };
  // A name's place in its list is its colour number, counted from 0x00. The two lists do not share
  // numbers for like-sounding names: [red_fr] is fifth and so 0x04, while [red_frt] is third and
  // so 0x02.
  const Game games[] = {
      {"AXV",
       "[transp_rs][darkgrey_rs][red_rs][lightgreen_rs][blue_rs][yellow_rs][cyan_rs]"
       "[magenta_rs][grey_rs][black_rs][black2_rs][lightgrey_rs][white_rs][skyblue_rs]"
       "[darkskyblue_rs][white2_rs]",
       "[black_rst][white_rst][red_rst][navy_rst][lightnavy_rst][white2_rst][darkpurple_rst]"
       "[lightpurple_rst][darknavy_rst][darkgrey_rst][grey_rst][darkbronze_rst][bronze_rst]"
       "[darkred_rst][purple_rst][transp_rst]"},
      {"BPG",
       "[white_fr][white2_fr][black_fr][grey_fr][red_fr][orange_fr][green_fr][lightgreen_fr]"
       "[blue_fr][lightblue_fr][white3_fr][lightblue2_fr][cyan_fr][lightblue3_fr][navyblue_fr]"
       "[darknavyblue_fr]",
       "[darknavy_frt][white_frt][red_frt][navy_frt][lightnavy_frt][white2_frt][purple2_frt]"
       "[grey_frt][darkpurple_frt][black_frt][magenta_frt][white3_frt][magenta2_frt][gold_frt]"
       "[lightgold_frt][darknavy2_frt]"},
      {"BPE",
       "[white_em][white2_em][darkgrey_em][grey_em][red_em][orange_em][green_em]"
       "[lightgreen_em][blue_em][lightblue_em][white3_em][white4_em][white5_em]"
       "[limegreen_em][aqua_em][navy_em]",
       "[transp_emt][white_emt][red_emt][darknavy_emt][navy_emt][white2_emt][grey_emt]"
       "[lightgrey_emt][darknavy2_emt][darkgrey_emt][lightgrey2_emt][brown_emt]"
       "[lightbrown_emt][darkred_emt][purple_emt][transp2_emt]"},
  };
  ByteList colours;
  // Gives 16 sequences of three bytes, one for each colour from 0x00 to 0x0F.
  for (std::uint8_t n = 0; n < 16; ++n) colours.insert(colours.end(), {0xFC, 0x01, n});
  // Decoding takes the bytes without an end marker, but Encode always adds one, so the expected
  // result needs a copy of its own.
  ByteList marked = colours;
  marked.push_back(0xFF);
  for (const Game& game : games) {
    EXPECT_EQ(Decode(colours, game.code), game.main);
    EXPECT_EQ(Encode(FromUtf8(game.main)), marked) << game.code;
    EXPECT_EQ(Encode(FromUtf8(game.alternative)), marked) << game.code;
  }
}

TEST(EncodeText, EndMarkerStopsEncodingAndCounting) {
  EXPECT_EQ(CountText(U"ab\\xcd"), 2u);
  // Room for "a", "b" and the marker. The capital "\X" ends the text just as "\x" does, so "cd" is
  // not encoded and does not overflow the buffer.
  ByteList buffer(3, 0);
  const EncodeResult result = EncodeText(U"ab\\Xcd\\x", buffer);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.written, 3u);
  EXPECT_EQ(buffer, (ByteList{0xD5, 0xD6, 0xFF}));
}

TEST(EncodeText, CharacterAbove0x153FailsButCountsAsOneByte) {
  const std::u32string text = U"ab€c";
  // Counting does not reject a character, so the euro sign takes one byte here and the error
  // appears only when encoding. It lies at U+20AC, far above "œ" at U+0153, which still encodes. A
  // character below that without a byte, such as "©", becomes a space instead of an error.
  EXPECT_EQ(CountText(text), 4u);
  ByteList buffer(5, 0);
  const EncodeResult result = EncodeText(text + U"\\x", buffer);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.buffer_full);
  // The position is an index into the text, counted from 0. Encoding stops there, with only "a"
  // and "b" written.
  EXPECT_EQ(result.bad_position, 2u);
  EXPECT_EQ(result.bad_character, U'€');
  EXPECT_EQ(result.written, 2u);
}

TEST(EncodeText, ShortBufferIsNeverOverrun) {
  // The text needs five bytes, two for each name and one for the marker, but EncodeText is given
  // only three of these four. The 0xEE in the last one shows whether it wrote past its span.
  ByteList buffer(4, 0xEE);
  const EncodeResult result = EncodeText(U"[player][player]\\x", std::span(buffer).first(3));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.buffer_full);
  EXPECT_EQ(buffer[3], 0xEE);
}

TEST(TextRoundTrip, EveryWesternByteDecodesToTextThatEncodesBack) {
  // 0xFF is left out because it is the end marker and decodes to no text.
  for (int b = 0; b < 0xFF; ++b) {
    const ByteList bytes{static_cast<std::uint8_t>(b)};
    const std::u32string text = DecodeText(bytes, false, "");
    EXPECT_EQ(Encode(text), (ByteList{static_cast<std::uint8_t>(b), 0xFF})) << "byte " << b;
  }
}

// Random strings over the bytes that matter most (argument bytes, colours,
// bracket codes, escapes) for every game: decode then encode gives the bytes back.
TEST(TextRoundTrip, RandomWesternStringsSurviveForEveryGame) {
  const std::uint8_t interesting[] = {0x00, 0x01, 0x02, 0x06, 0x0A, 0x0F, 0x10, 0x15, 0x16,
                                      0x34, 0x53, 0x5F, 0xA1, 0xB0, 0xB1, 0xB2, 0xBB, 0xD5,
                                      0xEF, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE};
  // The fixed seed draws the same strings on every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  for (const char* game : {"", "AXV", "BPR", "BPE"}) {
    for (int round = 0; round < 2000; ++round) {
      // Lengths run from 0 to 11, so empty strings are tried too.
      ByteList bytes(random() % 12);
      for (auto& byte : bytes) {
        // About two bytes in three come from the list. The others are taken modulo 0xFF, which
        // gives 0x00 to 0xFE: an end marker inside the string would cut the text short and the
        // bytes after it could not come back.
        byte = random() % 3 ? interesting[random() % std::size(interesting)]
                            : static_cast<std::uint8_t>(random() % 0xFF);
      }
      const std::u32string text = DecodeText(bytes, false, game);
      ByteList expected = bytes;
      expected.push_back(0xFF);
      ASSERT_EQ(Encode(text), expected) << "game '" << game << "', text " << ToUtf8(text);
    }
  }
}

TEST(TextRoundTrip, JapaneseTextDoesNotComeBack) {
  // Decoding gives two Latin letters for one syllable, and encoding then treats them as such: "k"
  // is 0xDF and "a" is 0xD5.
  const ByteList bytes{0x06, 0xFF};  // "ka"
  EXPECT_EQ(Encode(DecodeText(bytes, true, "")), (ByteList{0xDF, 0xD5, 0xFF}));
}

TEST(CountText, EqualsTheBytesEncodingWritesForArbitraryText) {
  // Many pieces are fragments, so that names and escapes also form across their borders: "[Lv"
  // followed by "]" gives a code, and a backslash followed by "x" ends the text early. Mixing
  // "[red_rs]" with "[red_fr]" makes the choice of colour names matter for the count as well.
  const std::u32string pieces[] = {U"[",        U"]",        U"\\",       U"h",       U"x",
                                   U"X",        U"v",        U"0",        U"F",       U"a",
                                   U"[player]", U"[red_rs]", U"[red_fr]", U"_em",     U"[Lv",
                                   U"K]",       U"é",        U"Œ",        U"[small]", U"\\h0"};
  std::mt19937 random(7);
  for (int round = 0; round < 5000; ++round) {
    std::u32string text;
    for (int n = random() % 10; n > 0; --n) text += pieces[random() % std::size(pieces)];
    ByteList buffer(CountText(text) + 1, 0);
    const EncodeResult result = EncodeText(text + U"\\x", buffer);
    // None of the pieces holds a character above U+0153, so encoding has no reason to fail on one.
    ASSERT_TRUE(result.ok);
    ASSERT_FALSE(result.buffer_full) << ToUtf8(text);
    // "\x" inside the text ends it early; otherwise the marker fills the last byte.
    ASSERT_EQ(result.written, buffer.size()) << ToUtf8(text);
    ASSERT_EQ(buffer.back(), 0xFF);
  }
}

TEST(HexHelpers, PadValidateAndPair) {
  // The width is exact: short values get leading zeros and long ones lose their high digits, so
  // 0x1FF at width 2 gives "FF" and width 0 gives an empty string.
  EXPECT_EQ(HexPad(0xAB, 2), "AB");
  EXPECT_EQ(HexPad(0x1FF, 2), "FF");
  EXPECT_EQ(HexPad(0x800000, 7), "0800000");
  EXPECT_EQ(HexPad(0, 4), "0000");
  EXPECT_EQ(HexPad(0xabc, 1), "C");
  EXPECT_EQ(HexPad(0xFFFFFFFF, 7), "FFFFFFF");
  EXPECT_EQ(HexPad(5, 0), "");

  // The largest accepted value is FFFFFFFF, which fills 32 bits. An empty string, a "0x" prefix
  // and a leading space are refused, so callers have to strip these first.
  EXPECT_FALSE(IsHexNumber(""));
  EXPECT_TRUE(IsHexNumber("0"));
  EXPECT_TRUE(IsHexNumber("abcDEF"));
  EXPECT_TRUE(IsHexNumber("FFFFFFFF"));
  EXPECT_FALSE(IsHexNumber("100000000"));
  EXPECT_FALSE(IsHexNumber("12G"));
  EXPECT_FALSE(IsHexNumber("0x12"));
  EXPECT_FALSE(IsHexNumber(" 12"));

  // Both characters must be hex digits, in either case; a null in the second place is refused like
  // any other non-digit.
  EXPECT_TRUE(IsHexPair(U'0', U'f'));
  EXPECT_TRUE(IsHexPair(U'A', U'9'));
  EXPECT_FALSE(IsHexPair(U'g', U'0'));
  EXPECT_FALSE(IsHexPair(U'0', U'\0'));
}

}  // namespace
}  // namespace korvex
