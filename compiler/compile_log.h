#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "compiler/compile_context.h"

// The log's fixed parts: the header written when the first pass starts and the
// closing lines written when the compile finishes.
namespace korvex::compiler {

inline constexpr std::string_view kRuler = "-------------------------------------";

// "Korvex v0.1.0", a ruler, "12-16-2026 10:45:02", a ruler, "Opening output: ...",
// "Processing input script...".
std::string LogHeader(const std::string& rom_shown, std::time_t now);

// The list of placed blocks (when shown), a ruler and the closing lines.
void FinishLog(std::string& log, const std::vector<DynamicBlock>* blocks, double seconds);

// Seconds with three decimals, "0.000".
std::string Seconds(double seconds);

}  // namespace korvex::compiler
