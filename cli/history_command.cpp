// korvex-cli history, undo and redo: the compiles saved into a ROM, stepped
// back and forth as the editor's Undo Last Compile does.
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "core/undo_history.h"

namespace korvex::cli {

namespace {

// One compile as a line of text: the time, the byte count and the script, two spaces between them.
// The script is left out when the entry names none, so the line then ends at "bytes".
std::string Describe(const rom_journal::Journal& entry) {
  std::string text =
      undo_history::FormatTime(entry.time) + "  " + std::to_string(entry.ByteCount()) + " bytes";
  if (!entry.script.empty()) text += "  " + entry.script;
  return text;
}

// The one ROM argument of history, undo and redo, or "" after a usage error.
std::string RomArgument(const std::vector<std::string>& args, std::string_view name, Io& io) {
  // Built from the command's name, so the three commands share the parsing and still show their
  // own usage.
  const std::string usage = "Usage: korvex-cli " + std::string(name) + " ROM\n";
  // The empty span means that these commands declare no options of their own.
  const auto parsed = ParseArgs(args, std::span<const OptionSpec>{}, name, io);
  if (!parsed) {
    io.err << usage;
    return {};
  }
  if (parsed->positional.size() != 1) {
    UsageError(io, name, parsed->positional.empty() ? "ROM is needed" : "takes one ROM", usage);
    return {};
  }
  return parsed->positional[0];
}

// Undo and redo differ in the function called and in the words printed; the exit statuses are
// shared. An empty ROM means that RomArgument has ended in a usage error, hence 2.
int RunStep(const std::vector<std::string>& args, Io& io, bool undo) {
  const std::string_view name = undo ? "undo" : "redo";
  const std::string rom = RomArgument(args, name, io);
  if (rom.empty()) return 2;
  const undo_history::StepResult result = undo ? undo_history::Undo(rom) : undo_history::Redo(rom);
  // Printed whatever the outcome, and to the error stream, so the output stream carries only the
  // line of a step that was done.
  if (!result.notice.empty()) io.err << "korvex-cli: " << result.notice << '\n';
  switch (result.outcome) {
    case undo_history::Outcome::kDone:
      io.out << (undo ? "Undid" : "Redid") << " the compile of " << Describe(result.entry) << '\n';
      return 0;
    case undo_history::Outcome::kNothing:
      io.err << "korvex-cli: " << name << ": there is no compile of " << rom << " to " << name
             << '\n';
      return 1;
    // Both end with 1; only the message in the result tells the user which of the two it was.
    case undo_history::Outcome::kChanged:
    case undo_history::Outcome::kFailed:
      io.err << "korvex-cli: " << name << ": " << result.message << '\n';
      return 1;
  }
  // Reached only by a value outside the four cases. Without a default in the switch, compilers can
  // warn when an outcome is added and not handled here.
  return 1;
}

}  // namespace

const std::string_view kHistoryHelp =
    "Usage: korvex-cli history ROM\n"
    "\n"
    "Lists the compiles saved into ROM that can be undone, newest first: the\n"
    "number undo and redo go by, the time, the bytes written and the script.\n"
    "Compiles already undone (which redo puts back) are marked \"undone\".\n"
    "The history is kept per ROM in $XDG_STATE_HOME/korvex/ (by default\n"
    "~/.local/state/korvex/): the last 100 compiles or 64 MB, oldest dropped first.\n"
    "Exit status: 0 success, 1 the ROM cannot be found, 2 a usage error.\n";

const std::string_view kUndoHelp =
    "Usage: korvex-cli undo ROM\n"
    "\n"
    "Puts back the bytes the newest compile in ROM's history replaced, as a\n"
    "journaled save. Refused, with nothing written, when another program or a\n"
    "later save changed any of the bytes that compile wrote; the message names\n"
    "the first such range. Repeating it walks further back.\n"
    "Exit status: 0 undone, 1 nothing to undo or refused, 2 a usage error.\n";

const std::string_view kRedoHelp =
    "Usage: korvex-cli redo ROM\n"
    "\n"
    "Writes again the compile that the last undo took back, under the same rule:\n"
    "every byte it replaced must still be as the undo left it. A new compile\n"
    "after an undo drops what could have been redone.\n"
    "Exit status: 0 redone, 1 nothing to redo or refused, 2 a usage error.\n";

int RunHistory(const std::vector<std::string>& args, Io& io) {
  const std::string rom = RomArgument(args, "history", io);
  if (rom.empty()) return 2;
  // Comes before the history is looked up and loaded, so the list is read after any interrupted
  // save has been dealt with.
  FinishInterruptedSave(rom, io);
  // An empty history path is taken to mean that there is no such ROM. That is an error, unlike a
  // ROM without recorded compiles below, which ends with 0.
  if (undo_history::HistoryPath(rom).empty()) {
    io.err << "korvex-cli: history: the ROM " << rom << " does not exist\n";
    return 1;
  }
  const undo_history::History history = undo_history::Load(rom);
  if (history.entries.empty()) {
    io.out << "No compiles of " << rom << " are recorded.\n";
    return 0;
  }
  // The index is tested before it is lowered, so an unsigned counter can run down to 0 without
  // wrapping. Entries below `applied` are in effect, the others undone: with 3 entries and
  // `applied` at 2, the list shows 3 as undone, then 2 and 1 unmarked. Numbers count from 1, the
  // oldest.
  for (std::size_t i = history.entries.size(); i-- > 0;) {
    io.out << (i + 1) << (i < history.applied ? "         " : "  undone  ")
           << Describe(history.entries[i]) << '\n';
  }
  return 0;
}

int RunUndo(const std::vector<std::string>& args, Io& io) {
  return RunStep(args, io, /*undo=*/true);
}

int RunRedo(const std::vector<std::string>& args, Io& io) {
  return RunStep(args, io, /*undo=*/false);
}

}  // namespace korvex::cli
