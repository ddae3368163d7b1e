// korvex-cli hexdump: the Hex Viewer's 96 bytes at an offset, as text.
#include <ostream>

#include "cli/subcommand_handlers.h"
#include "core/hex_view.h"
#include "core/text_codec.h"
#include "core/windows1252.h"

namespace korvex::cli {

namespace {

// The line printed under a usage error. kHexdumpHelp opens with the same line, written out again
// there, so a change of arguments has to be made in both.
constexpr std::string_view kUsage = "Usage: korvex-cli hexdump [--game-chars] ROM OFFSET\n";

constexpr OptionSpec kOptions[] = {{"game-chars", false}};

}  // namespace

const std::string_view kHexdumpHelp =
    "Usage: korvex-cli hexdump [--game-chars] ROM OFFSET\n"
    "\n"
    "Prints the 96 bytes of ROM at OFFSET as the Hex Viewer shows them: 8 rows of\n"
    "12 bytes, each row its offset, the bytes in pairs and a character column.\n"
    "An OFFSET past the last full window (the ROM's length - 96) is pulled back to\n"
    "it; a ROM shorter than 96 bytes leaves the missing cells blank.\n"
    "\n"
    "  OFFSET        hexadecimal, with or without 0x.\n"
    "  --game-chars  the character column in the games' character set; without\n"
    "                it, ASCII (bytes 20 to 7E, any other as \".\").\n"
    "\n"
    "Exit status: 0 success, 1 the ROM cannot be read, 2 a usage error.\n";

// Reads the ROM twice: a first window at offset 0 only to learn the ROM's length, then the window
// to print.
int RunHexdump(const std::vector<std::string>& args, Io& io) {
  const auto parsed = ParseArgs(args, kOptions, "hexdump", io);
  if (!parsed) {
    io.err << kUsage;
    return 2;
  }
  if (parsed->positional.size() != 2) {
    return UsageError(io, "hexdump",
                      parsed->positional.size() < 2 ? "ROM and OFFSET are needed"
                                                    : "takes one ROM and one OFFSET",
                      kUsage);
  }
  const std::string& path = parsed->positional[0];
  // Comes before the first read, so both windows show the file as this call leaves it.
  FinishInterruptedSave(path, io);
  const std::string_view offset_text = WithoutHexPrefix(parsed->positional[1]);
  if (!IsHexNumber(offset_text)) {
    return UsageError(io, "hexdump", "OFFSET must be a hexadecimal number of up to 8 digits",
                      kUsage);
  }
  // Up to 8 digits fit 32 bits: FFFFFFFF gives 4294967295, the largest value. stoul throws on text
  // that holds no number, so the check above must come first.
  const auto asked = static_cast<std::uint32_t>(std::stoul(std::string(offset_text), nullptr, 16));

  // The length first, then the window at the pulled-back offset.
  const hex_view::Window probe = hex_view::ReadWindow(path, 0);
  if (!probe.ok) {
    io.err << "korvex-cli: hexdump: cannot read the ROM " << path << '\n';
    return 1;
  }
  // In a ROM of 256 bytes the last full window starts at 256 - 96 = 160, so F0 (240) becomes A0.
  const std::uint32_t offset = hex_view::PullBack(asked, probe.rom_length);
  const hex_view::Window window = hex_view::ReadWindow(path, offset);
  // The file can change or vanish after the first read, so the second result needs its own check.
  if (!window.ok) {
    io.err << "korvex-cli: hexdump: cannot read the ROM " << path << '\n';
    return 1;
  }
  const auto filter =
      parsed->Has("game-chars") ? hex_view::CharFilter::kGame : hex_view::CharFilter::kAscii;
  // Takes the pulled-back offset, not the one asked for, so that the row labels match the bytes
  // beside them.
  for (const std::u32string& row : hex_view::DumpRows(window.bytes, offset, filter)) {
    io.out << ToUtf8(row) << '\n';
  }
  // A failed write leaves the stream in an error state, which ends the command with 1 even though
  // the ROM was read.
  return io.out.good() ? 0 : 1;
}

}  // namespace korvex::cli
