#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/rom_journal.h"

// The compiles saved into a ROM, with their old and new bytes, so that they can
// be undone and redone. One file per ROM in the user's state folder
// ($XDG_STATE_HOME/korvex/, else ~/.local/state/korvex/), named after the ROM's
// absolute path and its file identity, so a different file at the same path
// starts a history of its own.
namespace korvex::undo_history {

// The oldest entries go first beyond either limit.
inline constexpr std::size_t kMaxEntries = 100;
inline constexpr std::uint64_t kMaxBytes = 64ull * 1024 * 1024;

struct History {
  std::vector<rom_journal::Journal> entries;  // oldest first
  std::size_t applied = 0;  // entries[0, applied) are in the ROM; the rest were undone
};

std::string StateFolder();
// The history file of the ROM at path, or "" when the ROM cannot be examined.
std::string HistoryPath(const std::string& rom_path);

History Load(const std::string& rom_path);

// Appends a committed save; entries undone before it are dropped, as a new
// edit after undo drops the redo steps anywhere.
bool Record(const std::string& rom_path, const rom_journal::Journal& save, std::string* error);

enum class Outcome { kDone, kNothing, kChanged, kFailed };

struct StepResult {
  Outcome outcome = Outcome::kFailed;
  rom_journal::Journal entry;  // the entry undone or redone
  std::string message;         // for kChanged and kFailed
  std::string notice;          // what finishing an interrupted save did, if there was one
};

// Puts the newest applied entry's old bytes back, as a journaled save, only if
// every one of its ranges still holds its new bytes (else kChanged, naming the
// first range that differs, and nothing is written).
StepResult Undo(const std::string& rom_path);
// Puts the oldest undone entry's new bytes back, under the same rule.
StepResult Redo(const std::string& rom_path);

// "2026-12-18 09:41:07" in local time.
std::string FormatTime(std::int64_t time);

}  // namespace korvex::undo_history
