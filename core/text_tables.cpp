/*
 * Turns constant lists of characters, control names and colour names into the lookup tables for
 * reading game bytes as text and writing text as game bytes. Build fills the byte-to-text arrays
 * first and then derives the single-character and bracket lookups by inverting the Western array,
 * so a character edited in kWestern changes both directions. Get runs Build on its first call and
 * hands out that one instance from then on. MainColourName and BufferName read the constant lists
 * directly and do not need the built tables, while ColourGameForCode supplies the index that
 * selects a colour list.
 */
#include "core/text_tables.h"

#include <algorithm>

#include "core/game.h"

namespace korvex::text_tables {

namespace {

// The Western character set, byte by byte; nullptr marks a byte without a
// character, which keeps its "\h" form.
// clang-format off
constexpr const char32_t* kWestern[256] = {
    /* 0_ */ U" ", U"À", U"Á", U"Â", U"Ç", U"È", U"É", U"Ê", U"Ë", U"Ì", nullptr, U"Î", U"Ï", U"Ò", U"Ó", U"Ô",
    /* 1_ */ U"Œ", U"Ù", U"Ú", U"Û", U"Ñ", U"ß", U"à", U"á", nullptr, U"ç", U"è", U"é", U"ê", U"ë", U"ì", nullptr,
    /* 2_ */ U"î", U"ï", U"ò", U"ó", U"ô", U"œ", U"ù", U"ú", U"û", U"ñ", U"º", U"ª", nullptr, U"&", U"+", nullptr,
    /* 3_ */ nullptr, nullptr, nullptr, nullptr, U"[Lv]", U"=", U";", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 4_ */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 5_ */ nullptr, U"¿", U"¡", U"[PK]", U"[MN]", U"[PO]", U"[Ke]", U"[BL]", U"[OC]", U"[K]", U"Í", U"%", U"(", U")", U"[Po]", U"[Ké]",
    /* 6_ */ U"[ME]", U"[LL]", U"[A]", U"[E]", nullptr, nullptr, nullptr, nullptr, U"â", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, U"í",
    /* 7_ */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, U"[U]", U"[D]", U"[L]", U"[R]", nullptr, nullptr, nullptr,
    /* 8_ */ nullptr, nullptr, nullptr, nullptr, nullptr, U"<", U">", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 9_ */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* A_ */ nullptr, U"0", U"1", U"2", U"3", U"4", U"5", U"6", U"7", U"8", U"9", U"!", U"?", U".", U"-", U"\u00B7",
    /* B_ */ U"[.]", U"[\"]", U"\"", U"[']", U"'", U"[m]", U"[f]", U"[$]", U",", U"[x]", U"/", U"A", U"B", U"C", U"D", U"E",
    /* C_ */ U"F", U"G", U"H", U"I", U"J", U"K", U"L", U"M", U"N", U"O", U"P", U"Q", U"R", U"S", U"T", U"U",
    /* D_ */ U"V", U"W", U"X", U"Y", U"Z", U"a", U"b", U"c", U"d", U"e", U"f", U"g", U"h", U"i", U"j", U"k",
    /* E_ */ U"l", U"m", U"n", U"o", U"p", U"q", U"r", U"s", U"t", U"u", U"v", U"w", U"x", U"y", U"z", U"[>]",
    /* F_ */ U":", U"Ä", U"Ö", U"Ü", U"ä", U"ö", U"ü", nullptr, nullptr, nullptr, U"\\l", U"\\p", U"\\c", U"\\v", U"\\n", nullptr,
};
// clang-format on

// Hiragana 0x01..0x50 as romaji; the katakana 0x51..0xA0 are the same in upper case.
constexpr const char* kHiragana[80] = {
    "a",  "i",  "u",   "e",   "o",  "ka", "ki", "ku", "ke", "ko",  "sa", "shi", "su", "se",
    "so", "ta", "chi", "tsu", "te", "to", "na", "ni", "nu", "ne",  "no", "ha",  "hi", "fu",
    "he", "ho", "ma",  "mi",  "mu", "me", "mo", "ya", "yu", "yo",  "ra", "ri",  "ru", "re",
    "ro", "wa", "wo",  "n",   "a",  "i",  "u",  "e",  "o",  "ya",  "yu", "yo",  "ga", "gi",
    "gu", "ge", "go",  "za",  "ji", "zu", "ze", "zo", "da", "dji", "du", "de",  "do", "ba",
    "bi", "bu", "be",  "bo",  "pa", "pi", "pu", "pe", "po", "tsu",
};

struct NamedSequence {
  const char* name;
  // The length varies by name, two bytes for "player" but three for "small", so users must take it
  // from the vector.
  ByteSequence bytes;
};

// The FD rows must agree with kBufferNames, where the second byte is the index: "rival" is FD 06
// here and entry 6 there. The vectors make this list a run-time object, unlike the constexpr lists
// around it, so it has to be initialised before the first call of Get, which copies it once.
const NamedSequence kBracketNames[] = {
    {"player", {0xFD, 0x01}},      {"buffer1", {0xFD, 0x02}},
    {"buffer2", {0xFD, 0x03}},     {"buffer3", {0xFD, 0x04}},
    {"rival", {0xFD, 0x06}},       {"game", {0xFD, 0x07}},
    {"team", {0xFD, 0x08}},        {"otherteam", {0xFD, 0x09}},
    {"teamleader", {0xFD, 0x0A}},  {"otherteamleader", {0xFD, 0x0B}},
    {"legend", {0xFD, 0x0C}},      {"otherlegend", {0xFD, 0x0D}},
    {"small", {0xFC, 0x06, 0x00}}, {"jap", {0xFC, 0x15}},
    {"west", {0xFC, 0x16}},
};

// FD n for n = 0..0x0D; 0x00 and 0x05 have no name.
constexpr std::u32string_view kBufferNames[14] = {
    U"",
    U"[player]",
    U"[buffer1]",
    U"[buffer2]",
    U"[buffer3]",
    U"",
    U"[rival]",
    U"[game]",
    U"[team]",
    U"[otherteam]",
    U"[teamleader]",
    U"[otherteamleader]",
    U"[legend]",
    U"[otherlegend]",
};

// Per game: the main list (what decoding writes) and the alternative list.
constexpr std::u32string_view kMainColours[3][16] = {
    {U"[transp_rs]", U"[darkgrey_rs]", U"[red_rs]", U"[lightgreen_rs]", U"[blue_rs]",
     U"[yellow_rs]", U"[cyan_rs]", U"[magenta_rs]", U"[grey_rs]", U"[black_rs]", U"[black2_rs]",
     U"[lightgrey_rs]", U"[white_rs]", U"[skyblue_rs]", U"[darkskyblue_rs]", U"[white2_rs]"},
    {U"[white_fr]", U"[white2_fr]", U"[black_fr]", U"[grey_fr]", U"[red_fr]", U"[orange_fr]",
     U"[green_fr]", U"[lightgreen_fr]", U"[blue_fr]", U"[lightblue_fr]", U"[white3_fr]",
     U"[lightblue2_fr]", U"[cyan_fr]", U"[lightblue3_fr]", U"[navyblue_fr]", U"[darknavyblue_fr]"},
    {U"[white_em]", U"[white2_em]", U"[darkgrey_em]", U"[grey_em]", U"[red_em]", U"[orange_em]",
     U"[green_em]", U"[lightgreen_em]", U"[blue_em]", U"[lightblue_em]", U"[white3_em]",
     U"[white4_em]", U"[white5_em]", U"[limegreen_em]", U"[aqua_em]", U"[navy_em]"},
};

// These names serve only as lookup keys, hence plain char and no brackets. The position is the
// colour number, and the same number can mean another colour than in the main list: 2 is black_fr
// there but red_frt here. Rows follow the values of ColourGame.
constexpr std::string_view kAlternativeColours[3][16] = {
    {"black_rst", "white_rst", "red_rst", "navy_rst", "lightnavy_rst", "white2_rst",
     "darkpurple_rst", "lightpurple_rst", "darknavy_rst", "darkgrey_rst", "grey_rst",
     "darkbronze_rst", "bronze_rst", "darkred_rst", "purple_rst", "transp_rst"},
    {"darknavy_frt", "white_frt", "red_frt", "navy_frt", "lightnavy_frt", "white2_frt",
     "purple2_frt", "grey_frt", "darkpurple_frt", "black_frt", "magenta_frt", "white3_frt",
     "magenta2_frt", "gold_frt", "lightgold_frt", "darknavy2_frt"},
    {"transp_emt", "white_emt", "red_emt", "darknavy_emt", "navy_emt", "white2_emt", "grey_emt",
     "lightgrey_emt", "darknavy2_emt", "darkgrey_emt", "lightgrey2_emt", "brown_emt",
     "lightbrown_emt", "darkred_emt", "purple_emt", "transp2_emt"},
};

std::u32string HexForm(std::uint8_t byte) {
  constexpr char32_t kDigits[] = U"0123456789ABCDEF";
  // High half first, always two digits: 0x3A gives "\h3A".
  return {U'\\', U'h', kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

// Colour names are ASCII; the lookup keys are their lower-case inner text.
std::string InnerKey(std::u32string_view bracketed) {
  std::string key;
  // Drops the first and last character, so the input needs both brackets. Case is left alone; the
  // keys are lower case only because the lists are written that way.
  for (char32_t c : bracketed.substr(1, bracketed.size() - 2)) key.push_back(static_cast<char>(c));
  return key;
}

Tables Build() {
  Tables t;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    t.western[b] = kWestern[b] ? std::u32string(kWestern[b]) : HexForm(byte);
  }
  // Bytes outside 0x01..0xA0 keep their Western text, so the copy has to come before the kana
  // overwrite the rest.
  t.japanese = t.western;
  for (int i = 0; i < 80; ++i) {
    std::u32string hiragana;
    std::u32string katakana;
    for (const char* p = kHiragana[i]; *p; ++p) {
      hiragana.push_back(static_cast<char32_t>(*p));
      // Shifts a to z into upper case, which holds only while kHiragana contains nothing but
      // lower-case letters: entry 5, "ka", becomes byte 0x06 and its "KA" byte 0x56.
      katakana.push_back(static_cast<char32_t>(*p - 'a' + 'A'));
    }
    t.japanese[0x01 + i] = std::move(hiragana);
    t.japanese[0x51 + i] = std::move(katakana);
  }
  // The encoding table is the inverse of the single-character entries.
  for (int b = 0; b < 256; ++b) {
    // Only the Western array is inverted. Romaji could not be, since "a" stands for both 0x01 and
    // 0x2F.
    const std::u32string& entry = t.western[b];
    // The limit check keeps the index inside encode; œ, U+0153, is the last character that fits.
    // Characters without a byte stay 0, which is also the code of the space, so a 0 alone does not
    // tell the two apart. Hex forms and the two-character codes such as "\n" match neither branch.
    if (entry.size() == 1 && entry[0] < kEncodableLimit) {
      t.encode[entry[0]] = static_cast<std::uint8_t>(b);
    } else if (entry.size() >= 3 && entry.front() == U'[' && entry.back() == U']') {
      // "[A]" is stored as "A" with 0x62, apart from the plain letter A, which encode maps to
      // 0xBB. Case counts: "PO" and "Po" are different keys.
      t.bracket_codes.emplace(entry.substr(1, entry.size() - 2), static_cast<std::uint8_t>(b));
    }
  }
  for (const auto& [name, bytes] : kBracketNames) t.bracket_names.emplace(name, bytes);
  for (int game = 0; game < 3; ++game) {
    auto& codes = t.colour_codes[game];
    for (std::uint8_t n = 0; n < 16; ++n) {
      // Both lists share one map per game, so "red_fr" gives 4 and "red_frt" gives 2. emplace
      // keeps the first entry for a repeated key, so a main name would win over an alternative
      // one.
      codes.emplace(InnerKey(kMainColours[game][n]), n);
      codes.emplace(std::string(kAlternativeColours[game][n]), n);
    }
  }
  // An extra spelling accepted for colour 0x0D only when encoding; MainColourName still returns
  // "[limegreen_em]" for it.
  t.colour_codes[kEmerald].emplace("limegreen2_em", 0x0D);
  return t;
}

}  // namespace

const Tables& Get() {
  // The language serialises the initialisation of a local static, so threads that arrive during
  // the first call wait for Build to finish.
  static const Tables tables = Build();
  return tables;
}

ColourGame ColourGameForCode(std::string_view game_code) {
  switch (FamilyOfGame(game_code)) {
    case GameFamily::kRubySapphire:
      return kRubySapphire;
    case GameFamily::kFireRedLeafGreen:
      return kFireRedLeafGreen;
    case GameFamily::kEmerald:
      return kEmerald;
    // Takes in GameFamily::kUnknown. The result is -1, so callers must test for it before indexing
    // colour_codes.
    default:
      return kNoColourGame;
  }
}

std::u32string_view MainColourName(ColourGame game, std::uint8_t colour) {
  // The game is tested first because kNoColourGame would index before the array. A colour of 0x10
  // or more gives an empty view.
  if (game == kNoColourGame || colour > 0x0F) return {};
  return kMainColours[game][colour];
}

std::u32string_view BufferName(std::uint8_t buffer) {
  // Numbers from 0x0E up give the same empty view as the unnamed 0x00 and 0x05. The views point at
  // string literals and stay valid for the whole run.
  return buffer < std::size(kBufferNames) ? kBufferNames[buffer] : std::u32string_view{};
}

}  // namespace korvex::text_tables
