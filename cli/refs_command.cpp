// korvex-cli refs: everything in a ROM that points to an offset.
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "core/map_tables.h"
#include "core/text_codec.h"
#include "decompiler/references.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage = "Usage: korvex-cli refs ROM OFFSET\n";

}  // namespace

const std::string_view kRefsHelp =
    "Usage: korvex-cli refs ROM OFFSET\n"
    "\n"
    "Lists everything that points to OFFSET (hexadecimal, with or without 0x),\n"
    "one a line, each with the offset of the pointer itself:\n"
    "  BANK.MAP KIND INDEX   a map script, object, trigger or sign of the map\n"
    "                        tables (as \"korvex-cli maps\" numbers them);\n"
    "  command NAME at ...   a command of a script reachable from the map tables;\n"
    "  raw word at ...       any other aligned word of the ROM holding the pointer.\n"
    "A ROM without a map table is searched for raw words only, with a note on\n"
    "standard error. The ROM is only read.\n"
    "\n"
    "Exit status: 0 success (also when nothing points there), 1 the ROM cannot\n"
    "be read, 2 a usage error.\n";

// Checks both arguments before opening the ROM, so a bad OFFSET gives status 2 even when the ROM
// is missing as well.
int RunRefs(const std::vector<std::string>& args, Io& io) {
  // With an empty option list, a word such as --format is refused as unknown. "--" still ends the
  // options, which allows a ROM whose name starts with two dashes.
  const auto parsed = ParseArgs(args, {}, "refs", io);
  if (!parsed) {
    io.err << kUsage;
    return 2;
  }
  if (parsed->positional.size() != 2) {
    return UsageError(io, "refs",
                      parsed->positional.size() < 2 ? "ROM and OFFSET are needed"
                                                    : "takes one ROM and one OFFSET",
                      kUsage);
  }
  const auto offset = ParseHexOffset(parsed->positional[1]);
  if (!offset) {
    return UsageError(io, "refs", "OFFSET must be a hexadecimal number of up to 8 digits", kUsage);
  }
  const auto rom = OpenRomArgument(parsed->positional[0], /*writable=*/false, "refs", io);
  if (!rom) return 1;
  const ReferenceSearch search = SearchReferences(*rom, *offset);
  // A search without tables is not an error: the references found are still printed and the status
  // can still be 0. The note goes to the error stream to keep the list clean for other programs.
  if (!search.tables) {
    io.err << "korvex-cli: refs: note: no map table found; only raw words are searched\n";
  }
  // An empty list prints nothing, and the exit status stays 0.
  for (const Reference& reference : search.references) {
    io.out << ReferenceText(reference) << '\n';
  }
  return io.out.good() ? 0 : 1;
}

}  // namespace korvex::cli
