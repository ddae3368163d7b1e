#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/rom_image.h"
#include "decompiler/pret_tables.h"

// Export to the decompilation projects' event script assembly: the script at an
// offset and everything the decompiler's walk reaches from it, with the
// projects' macros, labels and charmap, laid out so that their assembler gives
// back the bytes the ROM holds. What their macros cannot write is written as
// raw bytes with a comment, never dropped.
namespace korvex {

struct PretExportResult {
  bool ok = false;
  std::string text;       // UTF-8, LF line breaks, the last line ended too
  std::string message;    // why nothing was exported
  int command_lines = 0;  // lines of the scripts' commands
  int raw_lines = 0;      // of them, written as raw bytes
};

// The label of a block: "EventScript_1DC9A6", "Text_...", "Movement_...",
// "Mart_...", "Braille_...".
enum class PretBlock { kScript, kText, kBraille, kMovement, kMart };
std::string PretLabel(PretBlock kind, std::uint32_t offset);

PretExportResult ExportPret(const RomImage& rom, std::uint32_t offset, pret::Game game);
// Opens the ROM read-only first. Without a game, the ROM's game code picks it.
PretExportResult ExportPretFile(const std::string& rom_path, std::uint32_t offset,
                                std::optional<pret::Game> game = std::nullopt);

}  // namespace korvex
