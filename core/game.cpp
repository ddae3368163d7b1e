/*
 * Keeps one table of the supported games and answers lookups by code from it. Family, title and
 * normalization go through Find, while the code list is read straight from the rows, so a new row
 * reaches them all.
 */
#include "core/game.h"

namespace korvex {

namespace {
struct Game {
  std::string_view code;
  std::string_view title;
  GameFamily family;
};
// Row order is the order of GameCodes and of the list in messages; no row may use kUnknown, which
// callers read as "not found".
constexpr Game kGames[] = {
    {"AXV", "Ruby", GameFamily::kRubySapphire},
    {"AXP", "Sapphire", GameFamily::kRubySapphire},
    {"BPR", "FireRed", GameFamily::kFireRedLeafGreen},
    {"BPG", "LeafGreen", GameFamily::kFireRedLeafGreen},
    {"BPE", "Emerald", GameFamily::kEmerald},
};

// The match is exact: "bpr" and the four-character "BPRE" both find nothing.
const Game* Find(std::string_view game_code) {
  for (const Game& game : kGames) {
    if (game.code == game_code) return &game;
  }
  return nullptr;
}
}  // namespace

GameFamily FamilyOfGame(std::string_view game_code) {
  const Game* game = Find(game_code);
  return game ? game->family : GameFamily::kUnknown;
}

std::string_view GameTitle(std::string_view game_code) {
  const Game* game = Find(game_code);
  return game ? game->title : std::string_view();
}

std::vector<std::string_view> GameCodes() {
  std::vector<std::string_view> codes;
  for (const Game& game : kGames) codes.push_back(game.code);
  return codes;
}

std::string GameCodeList() {
  const std::vector<std::string_view> codes = GameCodes();
  std::string names;
  // With five codes the separators are none, three commas, then " or "; testing i == 0 first keeps
  // a single code bare.
  for (std::size_t i = 0; i < codes.size(); ++i)
    names += (i == 0 ? "" : i + 1 == codes.size() ? " or " : ", ") + std::string(codes[i]);
  return names;
}

std::optional<std::string> NormalizedGameCode(std::string_view typed) {
  std::string code(typed);
  for (char& c : code) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (FamilyOfGame(code) == GameFamily::kUnknown) return std::nullopt;
  return code;
}

}  // namespace korvex
