/*
 * Sends the prepared lines to statement dispatch, one pass per call, and supplies the header
 * reading before it and the wording of a failure after it. The measuring pass expands aliases on a
 * copy, so the buffer's lines reach the substitution between the passes unchanged; the writing
 * pass edits them in place. With a failure handler a failed line is reported and the pass goes on,
 * otherwise the failure leaves the pass.
 */
#include "compiler/compile_passes.h"

#include <filesystem>

#include "compiler/header_reader.h"
#include "compiler/line_preparation.h"
#include "compiler/statement_table.h"
#include "core/error_numbers.h"

namespace korvex::compiler {
namespace {

std::string FolderOf(const std::string& path) {
  std::string normal = path;
  // Outside Windows std::filesystem takes a backslash for an ordinary character, so without this
  // "a\b.txt" would have no parent folder instead of "a".
  for (char& c : normal) c = c == '\\' ? '/' : c;
  return std::filesystem::path(normal).parent_path().string();
}

void Dispatch(CompileContext& context, std::size_t index, std::string_view line,
              std::vector<std::string_view>& tokens, const LineFailureHandler* on_failure) {
  if (on_failure == nullptr) {
    DispatchLine(context, line, tokens);
    return;
  }
  // Only a CompileFailure goes to the handler; other exceptions from the dispatch, such as
  // bad_alloc, still end the pass.
  try {
    DispatchLine(context, line, tokens);
  } catch (const CompileFailure& failure) {
    (*on_failure)(index, line, failure);
  }
}

}  // namespace

void RunPass(CompileContext& context, std::vector<std::string>& lines,
             const LineFailureHandler* on_failure) {
  // Both are reused from line to line, so views into them hold only until the next line is taken.
  std::vector<std::string_view> tokens;
  std::string copy;
  bool measuring = context.pass == Pass::kMeasure;
  // A stop left from the first pass would end the second one after its first non-empty line.
  context.current_block = -1;
  context.stop = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    context.line = static_cast<int>(i) + 1;
    std::string& line = lines[i];
    // Empty lines are skipped but stay in the buffer, which keeps index i equal to source line i +
    // 1.
    if (line.empty()) continue;
    if (measuring) {
      // Aliases act on the copy the first pass dispatches; the buffer keeps the line.
      if (context.symbols.HasAliases() && !IsTextLine(line)) {
        copy = line;
        context.symbols.ApplyAliases(copy);
        Dispatch(context, i, copy, tokens, on_failure);
      } else {
        Dispatch(context, i, line, tokens, on_failure);
      }
    } else {
      // The number reader's hexadecimal prefix.
      if (!IsTextLine(line) && line.find("0x") != std::string::npos) ReplaceAll(line, "0x", "&H");
      Dispatch(context, i, line, tokens, on_failure);
    }
    if (context.stop) {
      // The stopping line itself is kept; what follows it never reaches the substitution or the
      // second pass.
      if (measuring) lines.resize(i + 1);
      return;
    }
  }
}

void ReadStartHeaders(const CompileRequest& request, CompileContext& context) {
  // Both folders must be set before the first header is looked up, as each lookup uses them.
  context.folders.program_folder = request.program_folder;
  context.folders.script_folder =
      request.include_base.empty() ? FolderOf(request.script_path) : request.include_base;
  // Every compile reads the standard header when the program folder holds one,
  // unless a batch was told to leave it out.
  if (request.read_std_header && !ResolveHeaderPath("std.ivh", context.folders).empty())
    ReadHeader(context.symbols, "std.ivh", context.folders, context.header_listener);
  for (const std::string& header : request.extra_headers)
    ReadHeader(context.symbols, header, context.folders, context.header_listener);
}

std::string FailureMessage(const CompileFailure& failure, int line,
                           const std::string& script_path) {
  const std::string file_line = "File: \"" + script_path + "\".";
  std::string message;
  // A worded message brings its own line number, so the line argument is not used here.
  if (failure.error_number == 0) {
    message = failure.message;
    if (!script_path.empty()) message += "\n" + file_line;
    return message;
  }
  message = ErrorText(failure.error_number, line) + "\n";
  if (!script_path.empty()) message += file_line + "\n";
  if (failure.error_number == kErrOverflow) message += "Wrong parameter type.\n";
  if (failure.error_number == kErrTypeMismatch) {
    if (failure.marker == Marker::kMissingLabel) message += "Missing dynamic label.\n";
    if (failure.marker == Marker::kMissingDefine) message += "Missing #define.\n";
  }
  return message;
}

}  // namespace korvex::compiler
