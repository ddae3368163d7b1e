/*
 * Opens dynamic blocks, finds free space for them and leads the second pass to the places found.
 * In the first pass #dynamic sets where the search starts and each #org with a label appends a
 * block whose offset is still zero. PlaceBlocks then needs the final block sizes, fills in the
 * offsets and builds the label table. In the second pass WriteOrg takes the blocks in the order
 * they were appended, so the block list must not be reordered in between.
 */
#include "compiler/dynamic_blocks.h"

#include <algorithm>
#include <string>

#include "compiler/lexer.h"
#include "compiler/number_reader.h"
#include "compiler/statement_table.h"
#include "core/error_numbers.h"

namespace korvex::compiler {
namespace {

// The highest start a debug compile accepts, one below the doubled scratch length.
constexpr std::uint32_t kDebugLimit = 0x1FFFFFF;
constexpr std::uint32_t kDebugDoubled = 0x2000000;

void MeasureOrg(CompileContext& context, const Statement& statement) {
  ++context.org_count;
  std::string_view parameter = statement.Param(1);
  if (!IsLabel(parameter)) {
    // A plain offset belongs to no dynamic block, which -1 marks. The number itself is first read
    // in WriteOrg.
    context.current_block = -1;
    return;
  }
  if (parameter.size() == 1) FailNumbered(kErrTypeMismatch, Marker::kMissingLabel);
  // The #dynamic line has to come before the first labelled #org. PlaceBlocks relies on this check
  // when it dereferences dynamic_start.
  if (!context.dynamic_start) FailMessage("No dynamic start offset specified.");
  std::string label(parameter);
  if (!context.block_labels.insert(label).second)
    FailMessage("Duplicate dynamic label found on line " + std::to_string(context.line) + ".");
  context.blocks.push_back({std::move(label), 0, 0});
  context.current_block = static_cast<int>(context.blocks.size()) - 1;
}

void WriteOrg(CompileContext& context, const Statement& statement) {
  std::string_view parameter = statement.Param(1);
  std::uint32_t offset = 0;
  if (IsLabel(parameter)) {
    // The block of this line: the next one in line order.
    if (context.blocks_seen >= static_cast<int>(context.blocks.size()))
      FailNumbered(kErrTypeMismatch, Marker::kMissingLabel);
    // The first labelled #org of the second pass gets block 0, the next one block 1, matching the
    // order in which MeasureOrg appended them; the label is not looked up.
    context.current_block = context.blocks_seen++;
    offset = context.blocks[static_cast<std::size_t>(context.current_block)].offset;
  } else {
    offset = ReadOffset(parameter);
    context.current_block = -1;
  }
  if (offset > context.rom.Length()) FailNumbered(kErrOutsideRom);
  context.rom.Seek(offset);
  context.LogValue("lNewOffset =", offset);
}

void MeasureDynamic(CompileContext& context, const Statement& statement) {
  std::uint32_t offset = ReadOffset(statement.Param(1));
  if (offset >= context.rom.Length()) {
    // A trial compile may start beyond its scratch image, which then doubles.
    if (!context.debug || offset > kDebugLimit) FailNumbered(kErrOutsideRom);
    // A start of 0x1800000 lies outside the 16 MiB scratch image and grows it to 32 MiB.
    if (offset > 0xFFFFFF) context.rom.SetLength(kDebugDoubled);
  }
  context.dynamic_start = offset;
  context.Remember({offset});
}

void WriteDynamic(CompileContext& context, const Statement&) {
  context.LogValue("lDynamicStart =", context.Recalled(0));
}

}  // namespace

std::int64_t FindRunInWindow(std::span<const std::uint8_t> data, std::int64_t start,
                             std::int64_t run, std::uint8_t fill) {
  // Counts matching bytes and starts again at each mismatch. With fill bytes at 0x105 to 0x107 and
  // a run of 3, the count is reached at 0x107 and 0x105 is returned. The count begins at zero in
  // each call, so a run crossing the window's edge is not found.
  if (run > kSearchWindow) return -1;
  std::int64_t end = start + kSearchWindow;
  std::int64_t held = static_cast<std::int64_t>(data.size());
  std::int64_t length = 0;
  for (std::int64_t at = start; at < end; ++at) {
    std::uint8_t byte = at < held ? data[static_cast<std::size_t>(at)] : 0;
    if (byte != fill) {
      length = 0;
      // Past the data everything reads as zero: no run of another byte starts there.
      if (at >= held && fill != 0) return -1;
      continue;
    }
    if (++length == run) return at - run + 1;
  }
  return -1;
}

void PlaceBlocks(CompileContext& context) {
  if (context.blocks.empty()) return;
  const std::int64_t rom_length = context.rom.Length();
  std::span<const std::uint8_t> data = context.rom.Bytes();
  if (static_cast<std::int64_t>(data.size()) > rom_length)
    data = data.first(static_cast<std::size_t>(rom_length));
  std::int64_t search = *context.dynamic_start;
  for (DynamicBlock& block : context.blocks) {
    // One byte more than the block is required and skipped, so a free byte stays behind each
    // block. A block of 10 bytes needs a run of 11, and the next search starts 11 bytes after it.
    std::int64_t run = block.size + 1;
    // The loop includes the last index, so a partial window at the end is searched too: 0x28000
    // bytes left give 2, hence windows 0, 1 and 2.
    std::int64_t windows = (rom_length - search) / kSearchWindow;
    std::int64_t found = -1;
    for (std::int64_t k = 0; k <= windows && found < 0; ++k) {
      found = FindRunInWindow(data, search, run, context.free_space_byte);
      if (found < 0) search += kSearchWindow;
    }
    if (found < 0 || found > rom_length - 2)
      FailMessage("Not enough free space found.\nCannot compile.");
    block.offset = static_cast<std::uint32_t>(found);
    search = found + block.size + 1;
  }

  // Comes before the debug test because a debug compile needs its labels as well.
  BuildLabelTable(context);

  // When this is skipped, the earlier list and its ROM path stay as they were.
  if (!context.debug && context.blocks.front().size > 0) {
    context.placed_blocks.clear();
    for (const DynamicBlock& block : context.blocks) {
      if (block.size == 0) break;
      context.placed_blocks.push_back({block.offset, static_cast<std::uint32_t>(block.size)});
    }
    context.placed_blocks_rom = context.rom.Path();
  }
}

void BuildLabelTable(CompileContext& context) {
  // Sorting happens on a copy of the labels and offsets, since the blocks themselves must stay in
  // line order for WriteOrg. Labels are unique, so the label alone decides the order.
  context.label_table.clear();
  for (const DynamicBlock& block : context.blocks)
    context.label_table.emplace_back(block.label, block.offset);
  std::sort(context.label_table.begin(), context.label_table.end());
}

void AddPlacementDirectives(StatementTable& table) {
  StatementKind org{.count = 1, .measure = &MeasureOrg, .write = &WriteOrg};
  table["#org"] = org;
  table["#seek"] = org;
  table["#dynamic"] = {.count = 1, .measure = &MeasureDynamic, .write = &WriteDynamic};
}

}  // namespace korvex::compiler
