#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_context.h"

// The steps a compile and a check share: the headers read before the script, a
// pass over the prepared lines, and the wording of a failure.
namespace korvex::compiler {

// Told of a line whose statement failed: its index in the buffer, the line as
// dispatched (aliases applied in the first pass) and the failure. Without one, the
// failure ends the pass.
using LineFailureHandler =
    std::function<void(std::size_t index, std::string_view dispatched, const CompileFailure&)>;

// One pass over the buffer in the context's pass. The first pass cuts the buffer
// after a #break; the second rewrites "0x" into the number reader's prefix.
void RunPass(CompileContext& context, std::vector<std::string>& lines,
             const LineFailureHandler* on_failure = nullptr);

// Sets the header folders and reads "std.ivh" (when asked and present) and the
// extra headers of the request.
void ReadStartHeaders(const CompileRequest& request, CompileContext& context);

// The warning box's text for a failure on `line` (0: before any line), with the
// file line when script_path is not empty; lines separated by "\n".
std::string FailureMessage(const CompileFailure& failure, int line, const std::string& script_path);

}  // namespace korvex::compiler
