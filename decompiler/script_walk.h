#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/rom_image.h"

// The decompiler's walk in its measuring and erasing modes, for the compiler's
// "#remove" and "#removeall". Both follow exactly the bytes a decompile of the
// same offset would read; neither produces text.
namespace korvex {

// A half-open byte range [begin, end) of the ROM.
struct ByteRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::uint32_t size() const { return end - begin; }
  bool operator==(const ByteRange&) const = default;
};

// The offset just past the last command of the one script at `offset` (calls and
// jumps are not followed), or 0 when that script does not end on a terminating
// command (it runs into the end of the ROM, an opcode the game does not know, or
// its fifteenth nop) and so has no end to erase to. An offset of 0 gives 0.
std::uint32_t MeasureScript(const RomImage& rom, std::uint32_t offset);

// Every range that erasing the script at `offset` would overwrite: each script the
// walk reaches that ends on a terminating command, from its offset through that
// command; each string and braille text through its 0xFF (and one 0x00 after it);
// each movement list through its 0xFE or up to its 0xFF; each mart through its
// word 0 or up to its first word that is not an item. Items whose end lies outside
// their read window are left out, as are bytes past the end of the ROM. Ranges come
// in walk order and may overlap. With level_script set, the first script is read as
// a level-script header. Never writes.
std::vector<ByteRange> MeasureFootprint(const RomImage& rom, std::uint32_t offset,
                                        bool level_script = false);

// Writes free_space_byte over every range of MeasureFootprint in the image (in
// memory; the caller decides whether the image is saved). Returns those ranges.
std::vector<ByteRange> EraseScript(RomImage& rom, std::uint32_t offset,
                                   std::uint8_t free_space_byte, bool level_script = false);

// A pointer operand of a script command.
struct PointerUse {
  std::uint32_t script = 0;   // offset of the script the command belongs to
  std::uint32_t command = 0;  // offset of the command's opcode
  std::uint8_t opcode = 0;
  std::uint32_t field = 0;   // offset of the four pointer bytes
  std::uint32_t target = 0;  // the file offset pointed to
};

// The pointer operands of every command of the scripts the walk reaches from
// `starts`, each script read once, in walk order; with `target`, only those
// pointing there.
std::vector<PointerUse> CollectPointerUses(const RomImage& rom,
                                           std::span<const std::uint32_t> starts,
                                           std::optional<std::uint32_t> target = std::nullopt);
// The same, handed to `use` one at a time as the walk reads them.
void ForEachPointerUse(const RomImage& rom, std::span<const std::uint32_t> starts,
                       std::optional<std::uint32_t> target,
                       const std::function<void(const PointerUse&)>& use);

}  // namespace korvex
