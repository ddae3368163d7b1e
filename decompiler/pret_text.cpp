/*
 * Converts between the games' text and braille bytes and the spelling used in .string and .braille
 * lines. DecodeText cuts the bytes at the terminator and at each position takes the longer of a
 * charmap entry and a control code, or a braced number where neither fits. EncodeText goes the
 * other way through the same tables and leaves the inside of braces to AppendBrace. The games
 * share the tables, and a row's bit mask says for which of them it holds. DecodeBraille checks its
 * own result by running EncodeBraille on it.
 */
#include "decompiler/pret_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace korvex::pret {
namespace {

// A charmap spelling and the bytes it stands for. Characters are themselves;
// codes are written in braces.
struct Entry {
  // UTF-8, so a single character can take several chars; é takes two.
  std::string_view spelling;
  // Only the first length bytes count. The rest are zero, which is also the byte of a space, so
  // the tail must not be compared or copied.
  std::array<std::uint8_t, 5> bytes;
  std::uint8_t length;
  // Bits of Game. The same byte can have a row per game: 0xF7 is {DYNAMIC} under kFrlg and
  // {SPECIAL_F7} under kEm.
  int games;
};

// From each project's charmap.txt, the western characters and the codes of the
// text printer. Where a byte has several spellings, the first one listed here is
// the one decoding writes.
constexpr Entry kEntries[] = {
    {" ", {0x00}, 1, kAll},
    {"À", {0x01}, 1, kAll},
    {"Á", {0x02}, 1, kAll},
    {"Â", {0x03}, 1, kAll},
    {"Ç", {0x04}, 1, kAll},
    {"È", {0x05}, 1, kAll},
    {"É", {0x06}, 1, kAll},
    {"Ê", {0x07}, 1, kAll},
    {"Ë", {0x08}, 1, kAll},
    {"Ì", {0x09}, 1, kAll},
    {"Î", {0x0B}, 1, kAll},
    {"Ï", {0x0C}, 1, kAll},
    {"Ò", {0x0D}, 1, kAll},
    {"Ó", {0x0E}, 1, kAll},
    {"Ô", {0x0F}, 1, kAll},
    {"Œ", {0x10}, 1, kAll},
    {"Ù", {0x11}, 1, kAll},
    {"Ú", {0x12}, 1, kAll},
    {"Û", {0x13}, 1, kAll},
    {"Ñ", {0x14}, 1, kAll},
    {"ß", {0x15}, 1, kAll},
    {"à", {0x16}, 1, kAll},
    {"á", {0x17}, 1, kAll},
    {"ç", {0x19}, 1, kAll},
    {"è", {0x1A}, 1, kAll},
    {"é", {0x1B}, 1, kAll},
    {"ê", {0x1C}, 1, kAll},
    {"ë", {0x1D}, 1, kAll},
    {"ì", {0x1E}, 1, kAll},
    {"î", {0x20}, 1, kAll},
    {"ï", {0x21}, 1, kAll},
    {"ò", {0x22}, 1, kAll},
    {"ó", {0x23}, 1, kAll},
    {"ô", {0x24}, 1, kAll},
    {"œ", {0x25}, 1, kAll},
    {"ù", {0x26}, 1, kAll},
    {"ú", {0x27}, 1, kAll},
    {"û", {0x28}, 1, kAll},
    {"ñ", {0x29}, 1, kAll},
    {"º", {0x2A}, 1, kAll},
    {"ª", {0x2B}, 1, kAll},
    {"&", {0x2D}, 1, kAll},
    {"+", {0x2E}, 1, kAll},
    {"=", {0x35}, 1, kAll},
    {";", {0x36}, 1, kAll},
    {"¿", {0x51}, 1, kAll},
    {"¡", {0x52}, 1, kAll},
    {"Í", {0x5A}, 1, kAll},
    {"%", {0x5B}, 1, kAll},
    {"(", {0x5C}, 1, kAll},
    {")", {0x5D}, 1, kAll},
    {"â", {0x68}, 1, kAll},
    {"í", {0x6F}, 1, kAll},
    {"<", {0x85}, 1, kAll},
    {">", {0x86}, 1, kAll},
    {"0", {0xA1}, 1, kAll},
    {"1", {0xA2}, 1, kAll},
    {"2", {0xA3}, 1, kAll},
    {"3", {0xA4}, 1, kAll},
    {"4", {0xA5}, 1, kAll},
    {"5", {0xA6}, 1, kAll},
    {"6", {0xA7}, 1, kAll},
    {"7", {0xA8}, 1, kAll},
    {"8", {0xA9}, 1, kAll},
    {"9", {0xAA}, 1, kAll},
    {"!", {0xAB}, 1, kAll},
    {"?", {0xAC}, 1, kAll},
    {".", {0xAD}, 1, kAll},
    {"-", {0xAE}, 1, kAll},
    {"·", {0xAF}, 1, kAll},
    {"…", {0xB0}, 1, kAll},
    {"“", {0xB1}, 1, kAll},
    {"”", {0xB2}, 1, kAll},
    {"‘", {0xB3}, 1, kAll},
    {"'", {0xB4}, 1, kAll},
    {"’", {0xB4}, 1, kFrlg},
    {"♂", {0xB5}, 1, kAll},
    {"♀", {0xB6}, 1, kAll},
    {"¥", {0xB7}, 1, kAll},
    {",", {0xB8}, 1, kAll},
    {"×", {0xB9}, 1, kAll},
    {"/", {0xBA}, 1, kAll},
    {"A", {0xBB}, 1, kAll},
    {"B", {0xBC}, 1, kAll},
    {"C", {0xBD}, 1, kAll},
    {"D", {0xBE}, 1, kAll},
    {"E", {0xBF}, 1, kAll},
    {"F", {0xC0}, 1, kAll},
    {"G", {0xC1}, 1, kAll},
    {"H", {0xC2}, 1, kAll},
    {"I", {0xC3}, 1, kAll},
    {"J", {0xC4}, 1, kAll},
    {"K", {0xC5}, 1, kAll},
    {"L", {0xC6}, 1, kAll},
    {"M", {0xC7}, 1, kAll},
    {"N", {0xC8}, 1, kAll},
    {"O", {0xC9}, 1, kAll},
    {"P", {0xCA}, 1, kAll},
    {"Q", {0xCB}, 1, kAll},
    {"R", {0xCC}, 1, kAll},
    {"S", {0xCD}, 1, kAll},
    {"T", {0xCE}, 1, kAll},
    {"U", {0xCF}, 1, kAll},
    {"V", {0xD0}, 1, kAll},
    {"W", {0xD1}, 1, kAll},
    {"X", {0xD2}, 1, kAll},
    {"Y", {0xD3}, 1, kAll},
    {"Z", {0xD4}, 1, kAll},
    {"a", {0xD5}, 1, kAll},
    {"b", {0xD6}, 1, kAll},
    {"c", {0xD7}, 1, kAll},
    {"d", {0xD8}, 1, kAll},
    {"e", {0xD9}, 1, kAll},
    {"f", {0xDA}, 1, kAll},
    {"g", {0xDB}, 1, kAll},
    {"h", {0xDC}, 1, kAll},
    {"i", {0xDD}, 1, kAll},
    {"j", {0xDE}, 1, kAll},
    {"k", {0xDF}, 1, kAll},
    {"l", {0xE0}, 1, kAll},
    {"m", {0xE1}, 1, kAll},
    {"n", {0xE2}, 1, kAll},
    {"o", {0xE3}, 1, kAll},
    {"p", {0xE4}, 1, kAll},
    {"q", {0xE5}, 1, kAll},
    {"r", {0xE6}, 1, kAll},
    {"s", {0xE7}, 1, kAll},
    {"t", {0xE8}, 1, kAll},
    {"u", {0xE9}, 1, kAll},
    {"v", {0xEA}, 1, kAll},
    {"w", {0xEB}, 1, kAll},
    {"x", {0xEC}, 1, kAll},
    {"y", {0xED}, 1, kAll},
    {"z", {0xEE}, 1, kAll},
    {"▶", {0xEF}, 1, kAll},
    {":", {0xF0}, 1, kAll},
    {"Ä", {0xF1}, 1, kAll},
    {"Ö", {0xF2}, 1, kAll},
    {"Ü", {0xF3}, 1, kAll},
    {"ä", {0xF4}, 1, kAll},
    {"ö", {0xF5}, 1, kAll},
    {"ü", {0xF6}, 1, kAll},
    {"\\l", {0xFA}, 1, kAll},
    {"\\p", {0xFB}, 1, kAll},
    {"\\n", {0xFE}, 1, kAll},
    {"$", {0xFF}, 1, kAll},
    {"{SUPER_ER}", {0x2C}, 1, kAll},
    {"{LV}", {0x34}, 1, kAll},
    {"{PKMN}", {0x53, 0x54}, 2, kAll},
    {"{PK}", {0x53}, 1, kAll},
    {"{MN}", {0x54}, 1, kRs},
    {"{POKEBLOCK}", {0x55, 0x56, 0x57, 0x58, 0x59}, 5, kAll},
    {"{POKE}", {0x55, 0x56}, 2, kRs},
    {"{UNK_SPACER}", {0x77}, 1, kEm},
    {"{UP_ARROW}", {0x79}, 1, kAll},
    {"{DOWN_ARROW}", {0x7A}, 1, kAll},
    {"{LEFT_ARROW}", {0x7B}, 1, kAll},
    {"{RIGHT_ARROW}", {0x7C}, 1, kAll},
    {"{SUPER_E}", {0x84}, 1, kAll},
    {"{SUPER_RE}", {0xA0}, 1, kAll},
    {"{DYNAMIC}", {0xF7}, 1, kFrlg},
    {"{SPECIAL_F7}", {0xF7}, 1, kEm},
    {"{TALL_PLUS}", {0xFC, 0x0C, 0xFB}, 3, kAll},
    {"{UNKNOWN_STR}", {0xFD, 0x00}, 2, kRs | kFrlg},
    {"{B_BUFF1}", {0xFD, 0x00}, 2, kEm},
    {"{PLAYER}", {0xFD, 0x01}, 2, kAll},
    {"{STR_VAR_1}", {0xFD, 0x02}, 2, kAll},
    {"{STR_VAR_2}", {0xFD, 0x03}, 2, kAll},
    {"{STR_VAR_3}", {0xFD, 0x04}, 2, kAll},
    {"{KUN}", {0xFD, 0x05}, 2, kAll},
    {"{RIVAL}", {0xFD, 0x06}, 2, kAll},
    {"{VERSION}", {0xFD, 0x07}, 2, kAll},
    {"{EVIL_TEAM}", {0xFD, 0x08}, 2, kRs | kFrlg},
    {"{GOOD_TEAM}", {0xFD, 0x09}, 2, kRs | kFrlg},
    {"{EVIL_LEADER}", {0xFD, 0x0A}, 2, kRs | kFrlg},
    {"{GOOD_LEADER}", {0xFD, 0x0B}, 2, kRs | kFrlg},
    {"{EVIL_LEGENDARY}", {0xFD, 0x0C}, 2, kRs | kFrlg},
    {"{GOOD_LEGENDARY}", {0xFD, 0x0D}, 2, kRs | kFrlg},
    {"{AQUA}", {0xFD, 0x08}, 2, kEm},
    {"{MAGMA}", {0xFD, 0x09}, 2, kEm},
    {"{ARCHIE}", {0xFD, 0x0A}, 2, kEm},
    {"{MAXIE}", {0xFD, 0x0B}, 2, kEm},
    {"{KYOGRE}", {0xFD, 0x0C}, 2, kEm},
    {"{GROUDON}", {0xFD, 0x0D}, 2, kEm},
};

// The text printer's control codes after 0xFC, with the bytes each takes.
struct Control {
  std::string_view name;
  int games;
  std::uint8_t code;
  // How many bytes follow the code. Decoding asks for all of them; when a brace is read back, they
  // are simply its further tokens.
  std::uint8_t arguments;
  bool colours = false;  // its arguments are colours
};

// Within one game a code has at most one row, so the first match in FindControl is the right one.
// Code 0x06 is FONT under kFrlg and SIZE under the other two.
constexpr Control kControls[] = {
    {"NAME_END", kAll, 0x00, 0},
    {"COLOR", kAll, 0x01, 1, true},
    {"HIGHLIGHT", kAll, 0x02, 1, true},
    {"SHADOW", kAll, 0x03, 1, true},
    {"COLOR_HIGHLIGHT_SHADOW", kAll, 0x04, 3, true},
    {"PALETTE", kAll, 0x05, 1},
    {"SIZE", kRs | kEm, 0x06, 1},
    {"FONT", kFrlg, 0x06, 1},
    {"UNKNOWN_7", kRs | kEm, 0x07, 0},
    {"RESET_FONT", kFrlg, 0x07, 0},
    {"PAUSE", kAll, 0x08, 1},
    {"PAUSE_UNTIL_PRESS", kAll, 0x09, 0},
    {"UNKNOWN_A", kRs, 0x0A, 0},
    {"WAIT_SE", kFrlg | kEm, 0x0A, 0},
    {"PLAY_BGM", kAll, 0x0B, 2},
    {"ESCAPE", kAll, 0x0C, 1},
    {"SHIFT_TEXT", kRs | kEm, 0x0D, 1},
    {"SHIFT_RIGHT", kFrlg, 0x0D, 1},
    {"UNKNOWN_E", kRs | kEm, 0x0E, 1},
    {"SHIFT_DOWN", kFrlg, 0x0E, 1},
    {"UNKNOWN_F", kRs | kEm, 0x0F, 0},
    {"FILL_WINDOW", kFrlg, 0x0F, 0},
    {"PLAY_SE", kAll, 0x10, 2},
    {"CLEAR", kAll, 0x11, 1},
    {"SKIP", kAll, 0x12, 1},
    {"CLEAR_TO", kAll, 0x13, 1},
    {"UNKNOWN_14", kRs, 0x14, 1},
    {"MIN_LETTER_SPACING", kFrlg | kEm, 0x14, 1},
    {"JPN", kAll, 0x15, 0},
    {"ENG", kAll, 0x16, 0},
    {"PAUSE_MUSIC", kAll, 0x17, 0},
    {"RESUME_MUSIC", kAll, 0x18, 0},
};

struct Colour {
  std::string_view name;
  int games;
  std::uint8_t value;
};

// A name can stand for another value in another game: RED is 0x02 under kRs and 0x04 under the
// other two, so a lookup has to test the game's bit as well.
constexpr Colour kColours[] = {
    {"TRANSPARENT", kAll, 0x00},
    {"DARK_GREY", kRs, 0x01},
    {"RED", kRs, 0x02},
    {"GREEN", kRs, 0x03},
    {"BLUE", kRs, 0x04},
    {"YELLOW", kRs, 0x05},
    {"CYAN", kRs, 0x06},
    {"MAGENTA", kRs, 0x07},
    {"LIGHT_GREY", kRs, 0x08},
    {"BLACK", kRs, 0x09},
    {"BLACK2", kRs, 0x0A},
    {"SILVER", kRs, 0x0B},
    {"WHITE", kRs, 0x0C},
    {"SKY_BLUE", kRs, 0x0D},
    {"LIGHT_BLUE", kRs, 0x0E},
    {"WHITE2", kRs, 0x0F},
    {"WHITE", kFrlg | kEm, 0x01},
    {"DARK_GRAY", kFrlg, 0x02},
    {"DARK_GREY", kEm, 0x02},
    {"LIGHT_GRAY", kFrlg, 0x03},
    {"LIGHT_GREY", kEm, 0x03},
    {"RED", kFrlg | kEm, 0x04},
    {"LIGHT_RED", kFrlg | kEm, 0x05},
    {"GREEN", kFrlg | kEm, 0x06},
    {"LIGHT_GREEN", kFrlg | kEm, 0x07},
    {"BLUE", kFrlg | kEm, 0x08},
    {"LIGHT_BLUE", kFrlg | kEm, 0x09},
    {"DYNAMIC_COLOR1", kFrlg | kEm, 0x0A},
    {"DYNAMIC_COLOR2", kFrlg | kEm, 0x0B},
    {"DYNAMIC_COLOR3", kFrlg | kEm, 0x0C},
    {"DYNAMIC_COLOR4", kFrlg | kEm, 0x0D},
    {"DYNAMIC_COLOR5", kFrlg | kEm, 0x0E},
    {"DYNAMIC_COLOR6", kFrlg | kEm, 0x0F},
};

constexpr std::uint8_t kEnd = 0xFF;
// A control code is this byte, the code, then its arguments.
constexpr std::uint8_t kControlStart = 0xFC;

std::string HexByte(std::uint8_t value) {
  return HexBytes(std::span(&value, 1));
}

// An empty result tells ControlSpelling to write the value as a number.
std::string_view ColourName(int bit, std::uint8_t value) {
  for (const Colour& colour : kColours) {
    if ((colour.games & bit) != 0 && colour.value == value) return colour.name;
  }
  return {};
}

const Control* FindControl(int bit, std::uint8_t code) {
  for (const Control& control : kControls) {
    if ((control.games & bit) != 0 && control.code == code) return &control;
  }
  return nullptr;
}

// The longest charmap entry that the bytes at `at` begin with.
const Entry* LongestEntry(int bit, std::span<const std::uint8_t> bytes, std::size_t at) {
  const Entry* best = nullptr;
  for (const Entry& entry : kEntries) {
    // An entry that would run past the end is skipped before its bytes are compared, so the match
    // loop stays inside the span.
    if ((entry.games & bit) == 0 || at + entry.length > bytes.size()) continue;
    // A later entry of equal length does not replace the best one, so table order decides: 0xB4
    // under kFrlg gives ' and not ’. A longer one does replace it: 0x53 0x54 gives {PKMN}, not
    // {PK}.
    if (best != nullptr && entry.length <= best->length) continue;
    bool match = true;
    for (std::size_t i = 0; i < entry.length && match; ++i) match = bytes[at + i] == entry.bytes[i];
    if (match) best = &entry;
  }
  return best;
}

// "{COLOR RED}", "{PAUSE 0x10}": a control code whose arguments all lie before the end.
std::optional<std::string> ControlSpelling(int bit, std::span<const std::uint8_t> bytes,
                                           std::size_t at, std::size_t* length) {
  // A start byte at the very end has no code behind it. With a known code, 2 + arguments bytes
  // must be there, so PAUSE needs three.
  if (bytes[at] != kControlStart || at + 1 >= bytes.size()) return std::nullopt;
  const Control* control = FindControl(bit, bytes[at + 1]);
  if (control == nullptr || at + 2 + control->arguments > bytes.size()) return std::nullopt;
  std::string spelling = "{" + std::string(control->name);
  for (std::size_t i = 0; i < control->arguments; ++i) {
    const std::uint8_t argument = bytes[at + 2 + i];
    if (argument == kEnd) return std::nullopt;
    // Under kEm, 0xFC 0x01 0x04 gives {COLOR RED}, while 0xFC 0x01 0x20 gives {COLOR 0x20} because
    // no colour has that value.
    const std::string_view colour = control->colours ? ColourName(bit, argument) : "";
    spelling += ' ';
    spelling += colour.empty() ? HexByte(argument) : std::string(colour);
  }
  *length = 2 + control->arguments;
  return spelling + "}";
}

// Reading a ".string" back: one constant of a brace, by name.
std::optional<std::vector<std::uint8_t>> Constant(int bit, std::string_view name) {
  // The table keeps the braces and name comes without them, hence the two extra chars and the
  // comparison from position 1. The test for { keeps out plain characters that take several UTF-8
  // bytes.
  for (const Entry& entry : kEntries) {
    if ((entry.games & bit) != 0 && entry.spelling.size() == name.size() + 2 &&
        entry.spelling.substr(1, name.size()) == name && entry.spelling.front() == '{') {
      return std::vector<std::uint8_t>(entry.bytes.begin(), entry.bytes.begin() + entry.length);
    }
  }
  // Only the start byte and the code are given here, as the arguments are tokens of their own: in
  // {COLOR RED} under kEm, COLOR gives 0xFC 0x01 and RED adds 0x04.
  for (const Control& control : kControls) {
    if ((control.games & bit) != 0 && control.name == name) {
      return std::vector<std::uint8_t>{kControlStart, control.code};
    }
  }
  for (const Colour& colour : kColours) {
    if ((colour.games & bit) != 0 && colour.name == name) return std::vector{colour.value};
  }
  return std::nullopt;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One brace's inside: constants and hexadecimal numbers of 2, 4 or 8 digits,
// little-endian, as the projects' string reader takes them.
bool AppendBrace(int bit, std::string_view inside, std::vector<std::uint8_t>& out) {
  // Tokens are split at spaces, and an empty brace appends nothing. When a later token fails, out
  // already holds the bytes of the earlier ones; EncodeText then returns nothing and drops them.
  std::size_t i = 0;
  while (i < inside.size()) {
    if (inside[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = inside.find(' ', i);
    if (end == std::string_view::npos) end = inside.size();
    const std::string_view token = inside.substr(i, end - i);
    i = end;
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
      const std::string_view digits = token.substr(2);
      // The number of digits sets the number of bytes, so leading zeros matter: 0x05 is one byte,
      // 0x0005 is two. Eight digits just fill the 32-bit value.
      if (digits.size() != 2 && digits.size() != 4 && digits.size() != 8) return false;
      std::uint32_t value = 0;
      for (const char c : digits) {
        if (!IsHexDigit(c)) return false;
        // IsHexDigit has passed, so anything above '9' is a letter. Setting bit 0x20 makes it
        // lower case, and one subtraction serves both cases: B gives 11.
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      }
      // The low byte goes first: 0x1234 appends 0x34, then 0x12.
      for (std::size_t b = 0; b < digits.size() / 2; ++b) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
      }
      continue;
    }
    const auto bytes = Constant(bit, token);
    if (!bytes) return false;
    out.insert(out.end(), bytes->begin(), bytes->end());
  }
  return true;
}

}  // namespace

Text DecodeText(Game game, std::span<const std::uint8_t> bytes) {
  const int bit = Bit(game);
  const auto end = std::find(bytes.begin(), bytes.end(), kEnd);
  // The body stops before the first 0xFF, so the table's $ entry cannot match in the loop. The $
  // is added after it, and only if a terminator was found.
  const std::span<const std::uint8_t> body =
      bytes.subspan(0, static_cast<std::size_t>(end - bytes.begin()));
  Text text;
  std::size_t at = 0;
  while (at < body.size()) {
    const Entry* entry = LongestEntry(bit, body, at);
    std::size_t control_length = 0;
    const std::optional<std::string> control = ControlSpelling(bit, body, at, &control_length);
    // On equal length the charmap entry wins: 0xFC 0x0C 0xFB is {TALL_PLUS}, although ESCAPE with
    // one argument covers the same three bytes.
    if (control && (entry == nullptr || control_length > entry->length)) {
      text.spelling += *control;
      at += control_length;
    } else if (entry != nullptr) {
      text.spelling += entry->spelling;
      at += entry->length;
    } else {
      // Only one byte is taken, so the bytes after it are looked up afresh. AppendBrace reads the
      // two-digit number back as the same byte, and unnamed lets the caller report it.
      text.spelling += "{" + HexByte(body[at]) + "}";
      text.unnamed.push_back(body[at]);
      ++at;
    }
  }
  if (end != bytes.end()) {
    text.spelling += '$';
    text.ended = true;
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> EncodeText(Game game, std::string_view spelling) {
  const int bit = Bit(game);
  // The $ is an ordinary entry: 0xFF is written where the spelling has it, and no terminator is
  // added without it. Hi$ gives 0xC2 0xDD 0xFF.
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < spelling.size()) {
    if (spelling[i] == '{') {
      const std::size_t close = spelling.find('}', i);
      if (close == std::string_view::npos) return std::nullopt;
      if (!AppendBrace(bit, spelling.substr(i + 1, close - i - 1), out)) return std::nullopt;
      i = close + 1;
      continue;
    }
    // A character or an escape: the longest spelling of the game that starts here.
    const Entry* best = nullptr;
    for (const Entry& entry : kEntries) {
      // Braced entries are AppendBrace's work. Entries of other games are passed over, so ’ is
      // accepted under kFrlg alone.
      if ((entry.games & bit) == 0 || entry.spelling.front() == '{') continue;
      if (spelling.substr(i, entry.spelling.size()) != entry.spelling) continue;
      if (best == nullptr || entry.spelling.size() > best->spelling.size()) best = &entry;
    }
    if (best == nullptr) return std::nullopt;
    out.insert(out.end(), best->bytes.begin(), best->bytes.begin() + best->length);
    // This counts chars of the spelling, not bytes written: é moves i by two and adds one byte.
    i += best->spelling.size();
  }
  return out;
}

namespace {

// The projects' braille directive: letters of either case, digits after an
// automatic number sign that lasts to the next space, a few marks, "\n" and "$".
constexpr std::uint8_t kBrailleLetters[26] = {
    0x01, 0x05, 0x03, 0x0B, 0x09, 0x07, 0x0F, 0x0D, 0x06, 0x0E, 0x11, 0x15, 0x13,
    0x1B, 0x19, 0x17, 0x1F, 0x1D, 0x16, 0x1E, 0x31, 0x35, 0x2E, 0x33, 0x3B, 0x39,
};
// The # mark has the same byte. DecodeBraille leaves the sign out where EncodeBraille will write
// it itself, and spells # elsewhere.
constexpr std::uint8_t kBrailleNumberSign = 0x3A;
constexpr std::uint8_t kBrailleSpace = 0x00;
constexpr std::uint8_t kNewline = 0xFE;

// Both directions search from the first row, so for a byte that two characters share, the earlier
// row gives the spelling.
struct BrailleMark {
  char character;
  std::uint8_t byte;
};
// '(' and ')' share a cell; decoding writes '('.
constexpr BrailleMark kBrailleMarks[] = {
    {' ', 0x00}, {',', 0x04}, {'.', 0x2C}, {'?', 0x34}, {'!', 0x1C},  {':', 0x0C}, {';', 0x14},
    {'-', 0x30}, {'/', 0x12}, {'(', 0x3C}, {')', 0x3C}, {'\'', 0x10}, {'#', 0x3A}, {'$', 0xFF},
};

std::optional<std::uint8_t> BrailleByte(char c) {
  if (c >= 'A' && c <= 'Z') return kBrailleLetters[c - 'A'];
  if (c >= 'a' && c <= 'z') return kBrailleLetters[c - 'a'];
  // Digits share the cells of the first ten letters: 1 to 9 are A to I, and 0 is J. The number
  // sign before them is EncodeBraille's part.
  if (c >= '1' && c <= '9') return kBrailleLetters[c - '1'];
  if (c == '0') return kBrailleLetters[9];
  for (const BrailleMark& mark : kBrailleMarks) {
    if (mark.character == c) return mark.byte;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeBraille(std::string_view spelling) {
  std::vector<std::uint8_t> out;
  // Set by the first digit and cleared by a space, so one sign serves a whole run: 12 gives 0x3A
  // 0x01 0x05. A line break leaves it set.
  bool in_number = false;
  for (std::size_t i = 0; i < spelling.size(); ++i) {
    // A backslash without an n behind it goes on to BrailleByte, which has no cell for it, so the
    // spelling is refused.
    if (spelling[i] == '\\' && i + 1 < spelling.size() && spelling[i + 1] == 'n') {
      out.push_back(kNewline);
      ++i;
      continue;
    }
    const char c = spelling[i];
    const std::optional<std::uint8_t> byte = BrailleByte(c);
    if (!byte) return std::nullopt;
    if (!in_number && c >= '0' && c <= '9') {
      in_number = true;
      out.push_back(kBrailleNumberSign);
    } else if (in_number && *byte == kBrailleSpace) {
      in_number = false;
    }
    out.push_back(*byte);
  }
  return out;
}

std::optional<std::string> DecodeBraille(std::span<const std::uint8_t> bytes) {
  std::string spelling;
  bool in_number = false;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const std::uint8_t byte = bytes[at];
    // Bytes behind the terminator are not looked at, so a caller can pass a window longer than the
    // text.
    if (byte == kEnd) {
      spelling += '$';
      break;
    }
    if (byte == kNewline) {
      // Letters read better than digits on a new line; the directive gives the same bytes.
      spelling += "\\n";
      in_number = false;
      continue;
    }
    // A number sign the directive writes itself, before a digit.
    if (byte == kBrailleNumberSign && !in_number && at + 1 < bytes.size()) {
      // Only the first ten cells are digits. 0x3A 0x01 spells 1 with the sign left out, while 0x3A
      // 0x11 spells #K.
      const auto digit = std::find(kBrailleLetters, kBrailleLetters + 10, bytes[at + 1]);
      if (digit != kBrailleLetters + 10) {
        in_number = true;
        continue;
      }
    }
    if (byte == kBrailleSpace) in_number = false;
    const auto letter = std::find(std::begin(kBrailleLetters), std::end(kBrailleLetters), byte);
    if (letter != std::end(kBrailleLetters)) {
      const int index = static_cast<int>(letter - std::begin(kBrailleLetters));
      // Indexes 0 to 8 give 1 to 9, and index 9 gives 0. A cell past the tenth stays a letter
      // inside a number too, and EncodeBraille writes it there without a sign.
      if (in_number && index < 10) {
        spelling += index == 9 ? '0' : static_cast<char>('1' + index);
      } else {
        spelling += static_cast<char>('A' + index);
      }
      continue;
    }
    const auto mark = std::find_if(std::begin(kBrailleMarks), std::end(kBrailleMarks),
                                   [byte](const BrailleMark& m) { return m.byte == byte; });
    if (mark == std::end(kBrailleMarks)) return std::nullopt;
    spelling += mark->character;
  }
  // Only a spelling that gives the same bytes back will do.
  const auto again = EncodeBraille(spelling);
  // If the new encoding is longer than the input, the size test fails before std::equal could read
  // past the end. Bytes behind the terminator are not compared. 0x3A 0x01 0xFE 0x3A 0x05 is
  // refused here: it spells 1\n2, but EncodeBraille is still in its number after the break and
  // writes no second sign.
  const std::size_t length = std::min(bytes.size(), again ? again->size() : 0);
  if (!again || again->size() != length ||
      !std::equal(again->begin(), again->end(), bytes.begin())) {
    return std::nullopt;
  }
  return spelling;
}

}  // namespace korvex::pret
