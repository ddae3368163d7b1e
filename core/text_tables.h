#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The character tables behind the game text codec. Built once, on first use, and
// immutable afterwards, so any thread may read them.
namespace korvex::text_tables {

inline constexpr std::size_t kEncodableLimit = 0x154;  // codes 0x000..0x153

// A bracket name's byte sequence ("[player]" -> FD 01).
using ByteSequence = std::vector<std::uint8_t>;

struct Tables {
  std::array<std::u32string, 256> western;
  std::array<std::u32string, 256> japanese;
  std::array<std::uint8_t, kEncodableLimit> encode{};
  // Bracket codes by the text between the brackets: one or two characters.
  std::unordered_map<std::u32string, std::uint8_t> bracket_codes;
  // Buffer and text-control names, lower case without brackets.
  std::unordered_map<std::string, ByteSequence> bracket_names;
  // Colour names a game's encoding accepts (main and alternative lists), lower case
  // without brackets, to the colour number. Index by ColourGame.
  std::array<std::unordered_map<std::string, std::uint8_t>, 3> colour_codes;
};

enum ColourGame { kRubySapphire = 0, kFireRedLeafGreen = 1, kEmerald = 2, kNoColourGame = -1 };

const Tables& Get();

// The game whose colour names decoding produces for a game code, or kNoColourGame.
ColourGame ColourGameForCode(std::string_view game_code);
// A game's main colour list, with brackets: what decoding writes for colour n.
std::u32string_view MainColourName(ColourGame game, std::uint8_t colour);
// The name of a buffer (the argument of FD), with brackets, or empty.
std::u32string_view BufferName(std::uint8_t buffer);

}  // namespace korvex::text_tables
