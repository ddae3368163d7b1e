#pragma once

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

}  // namespace korvex
