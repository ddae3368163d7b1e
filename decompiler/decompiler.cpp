#include "decompiler/decompiler.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "core/error_numbers.h"
#include "decompiler/script_walk.h"
#include "decompiler/walk.h"

namespace korvex {
namespace {

bool StdHeaderPresent(const std::string& folder) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(folder) / "std.ivh", error);
}

// Runs the walk; a level-script header that cannot be read makes the run start
// again as an ordinary script. Returns whether that happened.
template <typename Finish>
bool RunWalk(const RomImage& rom, std::uint32_t offset, WalkSettings settings, Finish finish) {
  // finish is called only after Run has returned, so nothing from a failed attempt reaches the
  // caller.
  try {
    Walker walker(rom, settings);
    walker.Run(offset);
    finish(walker);
    return false;
  } catch (const LevelScriptFailure&) {
    // settings is this function's own copy, so the caller's switch is unchanged; the return value
    // reports the fallback. The new walker starts with none of the state gathered by the failed
    // one. An exception from this second run goes on to the caller.
    settings.level_script = false;
    Walker walker(rom, settings);
    walker.Run(offset);
    finish(walker);
    return true;
  }
}

}  // namespace

std::string DecompileResult::StatusText() const {
  char seconds_text[32];
  std::snprintf(seconds_text, sizeof seconds_text, "%.3f", seconds);
  return std::string("Script decompiled in ") + seconds_text + " seconds.";
}

DecompileResult Decompile(const RomImage& rom, const DecompileRequest& request,
                          DecompilerState& state) {
  const auto started = std::chrono::steady_clock::now();
  DecompileResult result;
  // The status is still kNothing, and the caller's state is left as it was.
  if (request.offset == 0) return result;
  const GameProfile profile = rom.Profile();
  // Stored before the walk, so the state describes this ROM even when the run fails.
  state.game_code = profile.game_code;
  state.highest_opcode = profile.highest_opcode;
  WalkSettings settings;
  settings.mode = WalkMode::kDecompile;
  settings.options = request.options;
  settings.level_script = request.level_script;
  settings.program_folder = request.program_folder;
  settings.std_header_present = StdHeaderPresent(request.program_folder);
  try {
    result.level_script_released = RunWalk(
        rom, request.offset, settings, [&](Walker& walker) { result.text = walker.TakeText(); });
    // Reached only when RunWalk returned normally, with or without the fallback. bad_alloc is
    // caught first below because it derives from std::exception, whose handler would otherwise
    // take it.
    result.status = DecompileResult::Status::kDone;
  } catch (const std::bad_alloc&) {
    result.status = DecompileResult::Status::kFailed;
    result.message = ErrorText(kErrOutOfMemory);
  } catch (const std::exception& error) {
    // Not expected from any input; shown rather than lost.
    result.status = DecompileResult::Status::kFailed;
    result.message =
        ErrorText(kErrInternal, std::string(ErrorDescription(kErrInternal)) + ": " + error.what());
  }
  // Taken after the handlers, so a failed run has its time as well.
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

DecompileResult DecompileFile(const std::string& rom_path, const DecompileRequest& request,
                              DecompilerState& state) {
  // Tested before the file is opened, so offset 0 gives kNothing even when the file is missing.
  if (request.offset == 0) return {};
  RomOpenError error = RomOpenError::kNone;
  std::optional<RomImage> rom = RomImage::Open(rom_path, &error, /*make_writable=*/false);
  if (!rom) {
    DecompileResult result;
    result.status = DecompileResult::Status::kFailed;
    result.message = ErrorText(error == RomOpenError::kMissing ? kErrFileNotFound : kErrFileAccess);
    return result;
  }
  // An offset past the end of the file has nothing to read: say so rather than
  // hand back a script of nothing.
  if (request.offset >= rom->Length()) {
    DecompileResult result;
    result.status = DecompileResult::Status::kFailed;
    result.message = ErrorText(kErrOutsideRom);
    return result;
  }
  return Decompile(*rom, request, state);
}

std::uint32_t MeasureScript(const RomImage& rom, std::uint32_t offset) {
  if (offset == 0) return 0;
  WalkSettings settings;
  settings.mode = WalkMode::kMeasure;
  std::uint32_t end = 0;
  // The callback runs after the walk, so end is that of the attempt that completed.
  RunWalk(rom, offset, settings, [&](Walker& walker) { end = walker.MeasuredEnd(); });
  return end;
}

std::vector<PointerUse> CollectPointerUses(const RomImage& rom,
                                           std::span<const std::uint32_t> starts,
                                           std::optional<std::uint32_t> target) {
  std::vector<PointerUse> uses;
  ForEachPointerUse(rom, starts, target, [&](const PointerUse& use) { uses.push_back(use); });
  return uses;
}

void ForEachPointerUse(const RomImage& rom, std::span<const std::uint32_t> starts,
                       std::optional<std::uint32_t> target,
                       const std::function<void(const PointerUse&)>& use) {
  WalkSettings settings;
  settings.mode = WalkMode::kPointers;  // reads every script reached, builds no text
  settings.pointer_use = use;
  settings.pointer_target = target;
  // One walker takes the whole list of starts, without RunWalk and its level-script fallback.
  Walker walker(rom, settings);
  walker.RunScripts(starts);
}

std::vector<ByteRange> MeasureFootprint(const RomImage& rom, std::uint32_t offset,
                                        bool level_script) {
  if (offset == 0) return {};
  WalkSettings settings;
  settings.mode = WalkMode::kErase;
  settings.level_script = level_script;
  std::vector<ByteRange> ranges;
  RunWalk(rom, offset, settings, [&](Walker& walker) { ranges = walker.Footprint(); });
  return ranges;
}

std::vector<ByteRange> EraseScript(RomImage& rom, std::uint32_t offset,
                                   std::uint8_t free_space_byte, bool level_script) {
  // The whole footprint is measured on the untouched image first, so a script that
  // lies inside another one's range is still read as it was.
  std::vector<ByteRange> ranges = MeasureFootprint(rom, offset, level_script);
  // Overlapping ranges do no harm, as both write the same byte. The ranges are returned so that
  // the caller knows what was overwritten; offset 0 gives none and writes nothing.
  for (const ByteRange& range : ranges) {
    const std::vector<std::uint8_t> fill(range.size(), free_space_byte);
    rom.WriteAt(range.begin, fill);
  }
  return ranges;
}

}  // namespace korvex
