#include "compiler/remove_directives.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "compiler/number_reader.h"
#include "core/error_numbers.h"
#include "decompiler/script_walk.h"

// #remove, #removeall, #removestring, #removemove, #removemart, #clean.
namespace korvex::compiler {
namespace {

// How far each data directive looks for the end of its item.
constexpr std::uint32_t kStringWindow = 1000;
constexpr std::uint32_t kMovementWindow = 512;
constexpr std::uint32_t kMartWindow = 200;

constexpr std::uint8_t kEndOfText = 0xFF;
constexpr std::uint8_t kEndOfMovement = 0xFE;

// The directive's offset, read in the first pass and remembered for the log; error
// 63 when it lies beyond the ROM.
std::uint32_t ReadItemOffset(CompileContext& context, const Statement& statement) {
  std::uint32_t offset = ReadOffset(statement.Param(1));
  if (offset > context.rom.Length()) FailNumbered(kErrOutsideRom);
  context.Remember({offset});
  return offset;
}

// Erases count bytes at offset, as far as they lie inside the ROM: an item read
// near the end may seem to run past it (bytes there read as zero), and a removal
// must never make the image longer.
void EraseInside(CompileContext& context, std::uint32_t offset, std::uint32_t count) {
  std::uint32_t length = context.rom.Length();
  if (offset >= length) return;
  context.Erase(offset, std::min(count, length - offset));
}

// A text through its 0xFF, and the 0x00 that follows a text placed in a dynamic
// block; 0 (nothing) when no 0xFF is found or the text is a lone 0xFF.
std::uint32_t StringLength(std::span<const std::uint8_t> window) {
  auto end = std::find(window.begin(), window.end(), kEndOfText);
  if (end == window.end()) return 0;
  auto length = static_cast<std::uint32_t>(end - window.begin()) + 1;
  if (length < window.size() && window[length] == 0x00) ++length;
  return length > 1 ? length : 0;
}

// A movement list through its 0xFE; 0 when there is none.
std::uint32_t MovementLength(std::span<const std::uint8_t> window) {
  auto end = std::find(window.begin(), window.end(), kEndOfMovement);
  return end == window.end() ? 0 : static_cast<std::uint32_t>(end - window.begin()) + 1;
}

// A mart's item words through the zero word that ends them; 0 when the window holds
// none. Words are counted from the mart's offset, so the high byte of an item and
// the low byte of the next are never taken for the end, and an item from 256 up
// never makes the erasure reach one byte past the list.
std::uint32_t MartLength(std::span<const std::uint8_t> window) {
  for (std::size_t i = 0; i + 1 < window.size(); i += 2) {
    if (window[i] == 0x00 && window[i + 1] == 0x00) return static_cast<std::uint32_t>(i + 2);
  }
  return 0;
}

using ItemLength = std::uint32_t (*)(std::span<const std::uint8_t>);

// The data directives: read the item's window, erase what its end marker bounds.
template <std::uint32_t kWindow, ItemLength kLength>
void MeasureItem(CompileContext& context, const Statement& statement) {
  std::uint32_t offset = ReadItemOffset(context, statement);
  std::vector<std::uint8_t> window = context.rom.Read(offset, kWindow);
  EraseInside(context, offset, kLength(window));
}

void MeasureRemove(CompileContext& context, const Statement& statement) {
  std::uint32_t offset = ReadItemOffset(context, statement);
  // The end of this one script only; 0 when it has no terminating command.
  std::uint32_t end = MeasureScript(context.rom, offset);
  if (end > offset) EraseInside(context, offset, end - offset);
}

void MeasureRemoveAll(CompileContext& context, const Statement& statement) {
  std::uint32_t offset = ReadItemOffset(context, statement);
  EraseScript(context.rom, offset, context.free_space_byte);
}

void WriteScriptOffset(CompileContext& context, const Statement&) {
  context.LogValue("lScriptOffset =", context.Recalled(0));
}

void WriteItemOffset(CompileContext& context, const Statement&) {
  context.LogValue("lOffset =", context.Recalled(0));
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// The blocks the last compile placed. They are erased only in the ROM they were
// placed in: in any other file the same offsets hold unrelated data, and the list
// is kept for a later #clean of its own ROM.
void MeasureClean(CompileContext& context, const Statement&) {
  if (context.placed_blocks.empty()) return;
  if (!SameFile(context.placed_blocks_rom, context.rom.Path())) return;
  for (const PlacedBlock& block : context.placed_blocks)
    EraseInside(context, block.offset, block.size);
  context.placed_blocks.clear();
  context.placed_blocks_rom.clear();
}

}  // namespace

void AddRemoveDirectives(StatementTable& table) {
  table["#remove"] = {.count = 1, .measure = &MeasureRemove, .write = &WriteScriptOffset};
  table["#removeall"] = {.count = 1, .measure = &MeasureRemoveAll, .write = &WriteScriptOffset};
  table["#removestring"] = {
      .count = 1, .measure = &MeasureItem<kStringWindow, &StringLength>, .write = &WriteItemOffset};
  table["#removemove"] = {.count = 1,
                          .measure = &MeasureItem<kMovementWindow, &MovementLength>,
                          .write = &WriteItemOffset};
  table["#removemart"] = {
      .count = 1, .measure = &MeasureItem<kMartWindow, &MartLength>, .write = &WriteItemOffset};
  table["#clean"] = {.count = 0, .measure = &MeasureClean};
}

}  // namespace korvex::compiler
