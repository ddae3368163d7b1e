// Every korvex-cli subcommand, in the order "korvex-cli --help" lists them.
#include "cli/subcommand_handlers.h"

namespace korvex::cli {

// The entries are static, so the returned span and pointers into it stay valid until the program
// ends. Each help view is copied when the table is built: a call made while static objects are
// still being initialized could keep an empty view for good, if that view is set at run time. To
// add a subcommand, declare its pair in subcommand_handlers.h and put an entry here in
// alphabetical order, which is the order the list keeps now.
std::span<const Subcommand> SubcommandTable() {
  // Built on first use, after the help texts of the other files exist.
  static const Subcommand kTable[] = {
      {.name = "braille",
       .synopsis = "encode braille text into bytes, or decode bytes into braille text",
       .help = kBrailleHelp,
       .run = RunBraille},
      {.name = "check",
       .synopsis = "every error and warning of scripts, without writing anything",
       .help = kCheckHelp,
       .run = RunCheck},
      {.name = "command",
       .synopsis = "show a script command's opcode, size, parameters and description",
       .help = kCommandHelp,
       .run = RunCommand},
      {.name = "compile",
       .synopsis = "scripts into a ROM (or a trial compile)",
       .help = kCompileHelp,
       .run = RunCompile},
      {.name = "decompile",
       .synopsis = "turn the script at a ROM offset back into script text",
       .help = kDecompileHelp,
       .run = RunDecompile},
      {.name = "hexdump",
       .synopsis = "print the 96 bytes at a ROM offset as the Hex Viewer shows them",
       .help = kHexdumpHelp,
       .run = RunHexdump},
      {.name = "history",
       .synopsis = "list the compiles saved into a ROM that undo can take back",
       .help = kHistoryHelp,
       .run = RunHistory},
      {.name = "lsp",
       .synopsis = "a language server for editors, on standard input and output",
       .help = kLspHelp,
       .run = RunLsp},
      {.name = "maps",
       .synopsis = "list every map's scripts and events, or point an event at a script",
       .help = kMapsHelp,
       .run = RunMaps},
      {.name = "redo",
       .synopsis = "write again the compile the last undo took back",
       .help = kRedoHelp,
       .run = RunRedo},
      {.name = "refs",
       .synopsis = "everything in a ROM that points to an offset",
       .help = kRefsHelp,
       .run = RunRefs},
      {.name = "rom",
       .synopsis = "expand a ROM to 32 MB or shrink it to 8 or 16 MB",
       .help = kRomHelp,
       .run = RunRom},
      {.name = "text",
       .synopsis = "encode game text into bytes, decode bytes into game text, or wrap dialogue",
       .help = kTextHelp,
       .run = RunText},
      {.name = "undo",
       .synopsis = "put back the bytes the newest compile into a ROM replaced",
       .help = kUndoHelp,
       .run = RunUndo},
  };
  // The array converts to a span that takes its length from the array type, so no count has to be
  // updated when an entry is added. An entry that leaves out .run would still compile and hold
  // nullptr.
  return kTable;
}

}  // namespace korvex::cli
