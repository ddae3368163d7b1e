#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decompiler/pret_tables.h"

// Game text in the decompilation projects' spelling: the inside of a ".string"
// line with their charmap's characters, "{NAME}" codes, "\n", "\l", "\p" and
// "$" as the end; braille as the inside of a ".braille" line.
namespace korvex::pret {

struct Text {
  std::string spelling;               // UTF-8, without the quotes
  std::vector<std::uint8_t> unnamed;  // bytes written as "{0xNN}": the charmap has no name for them
  bool ended = false;                 // the bytes held the 0xFF; spelling ends in "$"
};

// The text of bytes through the first 0xFF (all of them when there is none).
Text DecodeText(Game game, std::span<const std::uint8_t> bytes);
// The bytes of a ".string" text; nothing when it holds a spelling the game's
// charmap does not know.
std::optional<std::vector<std::uint8_t>> EncodeText(Game game, std::string_view spelling);

// The ".braille" text of bytes through the first 0xFF, or nothing when the
// projects' braille directive cannot give those bytes back.
std::optional<std::string> DecodeBraille(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> EncodeBraille(std::string_view spelling);

}  // namespace korvex::pret
