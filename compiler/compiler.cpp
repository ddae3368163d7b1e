#include "compiler/compiler.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

#include "compiler/compile_context.h"
#include "compiler/compile_log.h"
#include "compiler/dynamic_blocks.h"
#include "compiler/header_reader.h"
#include "compiler/line_preparation.h"
#include "compiler/statement_table.h"
#include "core/error_numbers.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using compiler::CompileContext;
using compiler::CompileFailure;
using compiler::Marker;

std::string FileLine(const CompileRequest& request) {
  return "File: \"" + request.script_path + "\".";
}

// The warning box's text for a failure on `line` (0: before any line).
std::string FailureMessage(const CompileFailure& failure, int line, const CompileRequest& request) {
  std::string message;
  if (failure.error_number == 0) {
    message = failure.message;
    if (!request.script_path.empty()) message += "\n" + FileLine(request);
    return message;
  }
  message = ErrorText(failure.error_number, line) + "\n";
  if (!request.script_path.empty()) message += FileLine(request) + "\n";
  if (failure.error_number == kErrOverflow) message += "Wrong parameter type.\n";
  if (failure.error_number == kErrTypeMismatch) {
    if (failure.marker == Marker::kMissingLabel) message += "Missing dynamic label.\n";
    if (failure.marker == Marker::kMissingDefine) message += "Missing #define.\n";
  }
  return message;
}

std::string FolderOf(const std::string& path) {
  std::string normal = path;
  for (char& c : normal) c = c == '\\' ? '/' : c;
  return fs::path(normal).parent_path().string();
}

void RunPass(CompileContext& context, std::vector<std::string>& lines) {
  std::vector<std::string_view> tokens;
  std::string copy;
  bool measuring = context.pass == compiler::Pass::kMeasure;
  context.current_block = -1;
  context.stop = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    context.line = static_cast<int>(i) + 1;
    std::string& line = lines[i];
    if (line.empty()) continue;
    if (measuring) {
      // Aliases act on the copy the first pass dispatches; the buffer keeps the line.
      if (context.symbols.HasAliases() && !compiler::IsTextLine(line)) {
        copy = line;
        context.symbols.ApplyAliases(copy);
        compiler::DispatchLine(context, copy, tokens);
      } else {
        compiler::DispatchLine(context, line, tokens);
      }
    } else {
      // The number reader's hexadecimal prefix.
      if (!compiler::IsTextLine(line) && line.find("0x") != std::string::npos)
        compiler::ReplaceAll(line, "0x", "&H");
      compiler::DispatchLine(context, line, tokens);
    }
    if (context.stop) {
      if (measuring) lines.resize(i + 1);
      return;
    }
  }
}

void CompileScript(const CompileRequest& request, const std::string& script,
                   CompileContext& context, CompileResult& result,
                   std::chrono::steady_clock::time_point start);

// Everything from opening the ROM to the finished log; throws CompileFailure.
void Run(const CompileRequest& request, CompilerState& state, CompileResult& result,
         std::chrono::steady_clock::time_point start, int& line) {
  std::optional<RomImage> rom;
  if (request.debug) {
    rom = RomImage::Scratch();
  } else {
    RomOpenError error = RomOpenError::kNone;
    rom = RomImage::Open(request.rom_path, &error);
    if (!rom) {
      if (error == RomOpenError::kMissing || request.rom_path.empty())
        throw CompileFailure{0, "The specified ROM doesn't exist.", {}, true};
      throw CompileFailure{kErrFileAccess, ErrorText(kErrFileAccess), {}, true};
    }
  }

  std::string script_storage;
  const std::string* script = nullptr;
  if (request.script_text) {
    script = &*request.script_text;
  } else {
    std::ifstream in(request.script_path, std::ios::binary);
    std::error_code error;
    if (!in || fs::is_directory(request.script_path, error))
      compiler::FailNumbered(kErrFileNotFound);
    script_storage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    script = &script_storage;
  }

  CompileContext context(std::move(*rom), request.debug);
  // The ROM has been read, whatever happens next.
  state.highest_opcode = context.profile.highest_opcode;
  state.game_code = context.rom.GameCode();
  context.placed_blocks = state.placed_blocks;
  context.placed_blocks_rom = state.placed_blocks_rom;
  try {
    CompileScript(request, *script, context, result, start);
  } catch (...) {
    line = context.line;
    throw;
  }
  // Only a compile that succeeded replaces the list #clean erases.
  state.placed_blocks = std::move(context.placed_blocks);
  state.placed_blocks_rom = std::move(context.placed_blocks_rom);
}

// The two passes and what lies between and after them.
void CompileScript(const CompileRequest& request, const std::string& script,
                   CompileContext& context, CompileResult& result,
                   std::chrono::steady_clock::time_point start) {
  context.log_enabled = request.log_enabled;
  context.folders.program_folder = request.program_folder;
  context.folders.script_folder =
      request.include_base.empty() ? FolderOf(request.script_path) : request.include_base;

  // Every compile reads the standard header when the program folder holds one,
  // unless a batch was told to leave it out.
  if (request.read_std_header && !compiler::ResolveHeaderPath("std.ivh", context.folders).empty())
    compiler::ReadHeader(context.symbols, "std.ivh", context.folders);
  for (const std::string& header : request.extra_headers)
    compiler::ReadHeader(context.symbols, header, context.folders);

  std::string shown = request.debug ? "(trial image in memory)" : request.rom_path;
  context.log = compiler::LogHeader(shown, std::time(nullptr));
  // The log runs to a few times the script's size; growing it once saves copies.
  context.log.reserve(context.log.size() + 3 * script.size());

  std::vector<std::string> lines = compiler::PrepareLines(compiler::SplitSourceLines(script));
  context.pass = compiler::Pass::kMeasure;
  RunPass(context, lines);
  context.line = 0;

  compiler::PlaceBlocks(context);
  context.symbols.SubstituteAll(lines);

  context.pass = compiler::Pass::kWrite;
  RunPass(context, lines);
  context.line = 0;

  if (!request.debug) {
    std::string save_error;
    if (!context.rom.Save(&save_error))
      throw CompileFailure{kErrFileAccess, ErrorText(kErrFileAccess), {}, true};
  }

  result.elapsed_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  compiler::FinishLog(context.log, request.log_enabled ? &context.blocks : nullptr,
                      result.elapsed_seconds);
  result.log = std::move(context.log);
  for (const compiler::DynamicBlock& block : context.blocks)
    result.labels.push_back({block.label, block.offset, static_cast<std::uint32_t>(block.size)});
  result.status_text =
      "Script compiled in " + compiler::Seconds(result.elapsed_seconds) + " seconds.";
  if (!request.log_enabled && !request.debug && !context.blocks.empty())
    result.clipboard_text = compiler::Hex(context.blocks.front().offset);
  result.success = true;
}

}  // namespace

CompileResult Compile(const CompileRequest& request, CompilerState& state) {
  CompileResult result;
  auto start = std::chrono::steady_clock::now();
  int line = 0;
  CompileFailure failure;
  try {
    Run(request, state, result, start, line);
    return result;
  } catch (const CompileFailure& thrown) {
    failure = thrown;
  } catch (const std::bad_alloc&) {
    failure = {kErrOutOfMemory, {}, Marker::kNone};
  } catch (const std::exception&) {
    failure = {kErrMissingParameter, {}, Marker::kNone};
  }
  result = CompileResult{};
  result.error_number = failure.error_number;
  result.failing_line = line;
  if (failure.plain) {
    result.message = failure.message;
  } else {
    result.message = FailureMessage(failure, line, request);
  }
  return result;
}

}  // namespace korvex
