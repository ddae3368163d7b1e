// korvex-cli rom: expand a ROM to 32 MB or shrink it to 8 or 16 MB.
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "core/rom_resize.h"

namespace korvex::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: korvex-cli rom expand [--fill FF|00] [--force] ROM\n"
    "       korvex-cli rom shrink --to 8|16 --yes ROM\n";

// One table serves both actions because the options are parsed before the action is known. Expand
// and Shrink each refuse the options that belong to the other.
constexpr OptionSpec kOptions[] = {
    {"fill", true}, {"to", true}, {"yes", false}, {"force", false}};

// Prints what the resize did; "already" counts as success, as the ROM has the
// size that was asked for.
int Report(const rom_resize::Result& result, std::string_view context, std::string_view already,
           const std::string& done, Io& io) {
  switch (result.outcome) {
    case rom_resize::Outcome::kDone:
      io.out << done << '\n';
      return 0;
    case rom_resize::Outcome::kAlready:
      io.out << already << '\n';
      return 0;
    // Any outcome not named above counts as a failure, so a new kind of success needs its own case
    // here.
    default:
      io.err << "korvex-cli: " << context << ": " << rom_resize::FailureText(result) << '\n';
      return 1;
  }
}

// Checks the options of "rom expand" and grows the file at path. Misused options give status 2; a
// file without the header gives 1, as the command line itself was correct.
int Expand(const ParsedArgs& parsed, const std::string& path, Io& io) {
  if (parsed.Has("to") || parsed.Has("yes")) {
    return UsageError(io, "rom expand", "--to and --yes belong to shrink", kUsage);
  }
  std::uint8_t fill = 0xFF;
  if (parsed.Has("fill")) {
    const std::string& value = parsed.options.at("fill");
    if (value == "00") {
      fill = 0x00;
    } else if (value != "FF" && value != "ff") {
      // The value is compared as text, so "fF", "0" and "0xFF" are refused.
      return UsageError(io, "rom expand", "--fill takes FF or 00", kUsage);
    }
  }
  // The ROM Resizer asks first for a file without a cartridge header; a
  // terminal cannot be asked, so it takes --force instead.
  if (!parsed.Has("force") && rom_resize::LacksGbaHeader(path)) {
    io.err << "korvex-cli: rom expand: " << path
           << " has no GameBoy Advance header (0x96 at 0xB2 and its check value at 0xBD), so it "
              "may be no ROM; add --force to expand it anyway\n";
    return 1;
  }
  return Report(rom_resize::Expand(path, fill), "rom expand", rom_resize::kExpandedAlready,
                rom_resize::ExpandedText(), io);
}

// Both --to and --yes are required, and a missing one is a usage error with status 2. The file is
// not touched until both have been checked.
int Shrink(const ParsedArgs& parsed, const std::string& path, Io& io) {
  if (parsed.Has("fill") || parsed.Has("force")) {
    return UsageError(io, "rom shrink", "--fill and --force belong to expand", kUsage);
  }
  // A missing --to becomes an empty string, which the next line refuses with the same message as a
  // wrong size.
  const std::string to = parsed.Has("to") ? parsed.options.at("to") : "";
  if (to != "8" && to != "16") return UsageError(io, "rom shrink", "--to takes 8 or 16", kUsage);
  if (!parsed.Has("yes")) {
    return UsageError(io, "rom shrink",
                      "this cuts the ROM and cannot be undone; add --yes to go ahead", kUsage);
  }
  // Only "8" and "16" get this far, so anything other than "8" means 16 MB.
  const std::uint64_t target = to == "8" ? rom_resize::kEightMb : rom_resize::kSixteenMb;
  return Report(rom_resize::Shrink(path, target), "rom shrink", rom_resize::kShrunkAlready,
                rom_resize::ShrunkText(target), io);
}

}  // namespace

const std::string_view kRomHelp =
    "Usage: korvex-cli rom expand [--fill FF|00] [--force] ROM\n"
    "       korvex-cli rom shrink --to 8|16 --yes ROM\n"
    "\n"
    "Resizes a ROM file as the ROM Resizer does.\n"
    "\n"
    "  expand   grows ROM to 32 MB; the new bytes take the fill value (FF unless\n"
    "           --fill 00 is given). A file without a GameBoy Advance cartridge\n"
    "           header is refused (exit 1) unless --force is given.\n"
    "  shrink   cuts ROM to 8 or 16 MB (--to); everything past that is lost, so\n"
    "           it acts only with --yes.\n"
    "\n"
    "The file is replaced as a whole and keeps its mode: when anything fails, the\n"
    "old ROM stays as it was. A ROM that is large or small enough already is left\n"
    "alone with \"ROM is expanded already.\" or \"ROM is shrunk already.\".\n"
    "Exit status: 0 the ROM has the size asked for, 1 the resize failed (missing,\n"
    "read-only, disk full, no header), 2 a usage error, shrink without --yes\n"
    "included.\n";

// Options may stand before, between or after the two words: "rom --to 8 shrink game.gba --yes"
// leaves "shrink" and "game.gba" as the positional words.
int RunRom(const std::vector<std::string>& args, Io& io) {
  const auto parsed = ParseArgs(args, kOptions, "rom", io);
  if (!parsed) {
    io.err << kUsage;
    return 2;
  }
  const auto& positional = parsed->positional;
  const std::string action = positional.empty() ? "" : positional[0];
  // The action is checked before the number of words, so "rom" alone is told that the action is
  // missing, not the ROM.
  if (action != "expand" && action != "shrink") {
    return ActionError(io, "rom", action, "expand or shrink", kUsage);
  }
  const std::string context = "rom " + action;
  if (positional.size() != 2) {
    return UsageError(io, context, positional.size() < 2 ? "ROM is needed" : "takes one ROM",
                      kUsage);
  }
  // OpenRomArgument does this for the commands that load a RomImage. Expand and Shrink work on the
  // path directly, so it has to happen here, before the header or the size of the file is
  // examined.
  FinishInterruptedSave(positional[1], io);
  return action == "expand" ? Expand(*parsed, positional[1], io)
                            : Shrink(*parsed, positional[1], io);
}

}  // namespace korvex::cli
