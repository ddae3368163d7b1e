/*
 * Turns a compile request into a patched ROM with its log, or into a single failure message.
 * Compile() turns what the run throws into a result, Run() loads the ROM and script and passes the
 * caller's state in and out, and CompileScript() does the work between. There the order is fixed:
 * blocks can be placed only after the first pass has added up their sizes, and the second pass
 * needs the substituted lines. Saving comes after both passes, so a script that fails in either
 * leaves the ROM file unsaved.
 */
#include "compiler/compiler.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

#include "compiler/compile_context.h"
#include "compiler/compile_log.h"
#include "compiler/compile_passes.h"
#include "compiler/dynamic_blocks.h"
#include "compiler/line_preparation.h"
#include "core/error_numbers.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using compiler::CompileContext;
using compiler::CompileFailure;
using compiler::Marker;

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
      // An empty path gets this wording whatever error Open reported.
      if (error == RomOpenError::kMissing || request.rom_path.empty())
        throw CompileFailure{0, "The specified ROM doesn't exist.", {}, true, {}};
      throw CompileFailure{kErrFileAccess, ErrorText(kErrFileAccess), {}, true, {}};
    }
    // Stored before the script is read, so that a later failure can still carry the notice.
    result.rom_notice = rom->RecoveryNotice();
  }

  std::string script_storage;
  const std::string* script = nullptr;
  if (request.script_text) {
    script = &*request.script_text;
  } else {
    std::ifstream in(request.script_path, std::ios::binary);
    std::error_code error;
    // On some platforms a directory opens as a stream without an error, so the stream's state
    // alone does not prove that there is a file.
    if (!in || fs::is_directory(request.script_path, error))
      compiler::FailNumbered(kErrFileNotFound);
    script_storage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    script = &script_storage;
  }

  // The image moves into the context here, and from now on it must be reached through context.rom.
  CompileContext context(std::move(*rom), request.debug);
  // The ROM has been read, whatever happens next.
  state.highest_opcode = context.profile.highest_opcode;
  state.game_code = context.rom.GameCode();
  context.placed_blocks = state.placed_blocks;
  context.placed_blocks_rom = state.placed_blocks_rom;
  // The context is destroyed as the failure unwinds, so its line number is copied out first.
  // Failures before this point leave the line at 0, and the bare rethrow keeps the exception's
  // type for Compile().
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
  compiler::ReadStartHeaders(request, context);

  std::string shown = request.debug ? "(trial image in memory)" : request.rom_path;
  context.log = compiler::LogHeader(shown, std::time(nullptr));
  // The log runs to a few times the script's size; growing it once saves copies.
  context.log.reserve(context.log.size() + 3 * script.size());

  std::vector<std::string> lines = compiler::PrepareLines(compiler::SplitSourceLines(script));
  context.pass = compiler::Pass::kMeasure;
  compiler::RunPass(context, lines);
  // A failure while placing blocks or substituting belongs to no single line, and 0 says so in the
  // message.
  context.line = 0;

  compiler::PlaceBlocks(context);
  // Aliases were expanded only on copies, so these are still the prepared lines, cut short at most
  // by a stop.
  context.symbols.SubstituteAll(lines);

  // RunPass reads the pass once at its start, so it must be set before the call.
  context.pass = compiler::Pass::kWrite;
  compiler::RunPass(context, lines);
  context.line = 0;

  if (!request.debug) {
    std::string save_error;
    std::error_code ec;
    // The origin is used only when there is no script path; with neither, Save gets an empty one.
    const std::string& named =
        request.script_path.empty() ? request.script_origin : request.script_path;
    const std::string script_path = named.empty() ? std::string() : fs::absolute(named, ec).string();
    // Throwing here also keeps the caller's placed-block list as it was, because Run() commits the
    // new one only after this function returns.
    if (!context.rom.Save(&save_error, {}, script_path))
      throw CompileFailure{kErrFileAccess, ErrorText(kErrFileAccess), {}, true, {}};
  }

  // Taken after the save, so the time covers loading and saving too; the log and the status text
  // show the same value.
  result.elapsed_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  compiler::FinishLog(context.log, request.log_enabled ? &context.blocks : nullptr,
                      result.elapsed_seconds);
  result.log = std::move(context.log);
  for (const compiler::DynamicBlock& block : context.blocks)
    result.labels.push_back({block.label, block.offset, static_cast<std::uint32_t>(block.size)});
  result.status_text =
      "Script compiled in " + compiler::Seconds(result.elapsed_seconds) + " seconds.";
  // Happens only with the log disabled and a real ROM; a first block at 0x800000 gives "800000",
  // without a prefix.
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
    // Copied because the thrown object does not outlive its handler, while the message is worded
    // further down.
    failure = thrown;
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so its handler has to stand before the general one.
    failure = {kErrOutOfMemory, {}, Marker::kNone, false, {}};
  } catch (const std::exception&) {
    // Other standard exceptions share the number of a missing parameter, and their own text is
    // dropped.
    failure = {kErrMissingParameter, {}, Marker::kNone, false, {}};
  }
  std::string rom_notice = std::move(result.rom_notice);
  // Clears whatever the run had filled in before it failed; only the recovery notice is carried
  // over.
  result = CompileResult{};
  result.rom_notice = std::move(rom_notice);
  result.error_number = failure.error_number;
  result.failing_line = line;
  // The ROM open and save failures above are plain, so their text gets neither a line number nor
  // the script's name.
  if (failure.plain) {
    result.message = failure.message;
  } else {
    result.message = compiler::FailureMessage(failure, line, request.script_path);
  }
  return result;
}

}  // namespace korvex
