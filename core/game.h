#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The five games, told apart by the three-character game code at ROM offset
// 0xAC ("BPR" of "BPRE"). One home for the rule: the command table, the ROM
// profile and the text tables all ask here.
namespace korvex {

enum class GameFamily { kUnknown, kRubySapphire, kFireRedLeafGreen, kEmerald };

GameFamily FamilyOfGame(std::string_view game_code);
// "Ruby", "Sapphire", "FireRed", "LeafGreen", "Emerald"; empty when unknown.
std::string_view GameTitle(std::string_view game_code);
// The five game codes, Ruby to Emerald.
std::vector<std::string_view> GameCodes();
// "AXV, AXP, BPR, BPG or BPE", for messages that list what is accepted.
std::string GameCodeList();
// A game code as a user may type it (any case): the code in upper case, or
// nothing when it names none of the five games.
std::optional<std::string> NormalizedGameCode(std::string_view typed);

}  // namespace korvex
