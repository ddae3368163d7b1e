#pragma once

#include <cstdint>
#include <span>

#include "compiler/compile_context.h"

// Dynamic blocks: measured in the first pass, placed in free space between the
// passes, found by their labels in the second.
namespace korvex::compiler {

inline constexpr std::uint32_t kSearchWindow = 65536;

// The first offset of a run of `run` bytes equal to fill inside the window of
// kSearchWindow bytes at start (bytes past the end of the data read as zero), or -1.
std::int64_t FindRunInWindow(std::span<const std::uint8_t> data, std::int64_t start,
                             std::int64_t run, std::uint8_t fill);

// Places every block of the context (fails with the no-room message), builds the
// label table and, unless it is a debug compile, the placed-block list.
void PlaceBlocks(CompileContext& context);

// The label table from the blocks' offsets, sorted by label.
void BuildLabelTable(CompileContext& context);

}  // namespace korvex::compiler
