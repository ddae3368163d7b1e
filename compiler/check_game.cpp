// Warnings where the target game does something else with a native command than
// its name or the command table says. The facts come from the command table.
#include <algorithm>

#include "compiler/check_support.h"

namespace korvex::compiler {
namespace {

// Warns when the command table says that the games treat a native command differently from its
// name or its written layout. A misleading name is reported for any game. The reading of the
// target game's family is then compared with the bytes the script writes, and at most one further
// warning follows: the command does nothing, or its size or layout differs. ParameterBytes
// supplies the written bytes when all of them are known.
std::string Bytes(int n) {
  return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// The bytes the parameters put after the opcode, little-endian; nothing when a
// parameter is not a plain number (a label, say).
std::optional<std::vector<std::uint8_t>> ParameterBytes(const CommandRecord& record,
                                                        const ParameterValues& values) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t p = 0; p < record.param_count; ++p) {
    // One unknown parameter gives up the whole list: the bytes after it would stand at the right
    // place, but a gap could not be shown or tested.
    if (p >= values.size() || !values[p]) return std::nullopt;
    const int width = ParamWidth(record.params[p].type);
    // Lowest byte first: 0x1234 as a word gives 0x34, then 0x12.
    for (int b = 0; b < width; ++b)
      bytes.push_back(static_cast<std::uint8_t>(*values[p] >> (8 * b)));
  }
  return bytes;
}

std::string ByteList(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::uint8_t byte : bytes) out += (out.empty() ? "0x" : " 0x") + Hex(byte);
  return out;
}

}  // namespace

void CheckGameFacts(const CheckSource& source, const CompileContext& context, std::size_t line,
                    std::string_view keyword, const CommandRecord& record,
                    const ParameterValues& values, std::vector<Problem>& problems) {
  auto warn = [&](std::string code, const std::string& message) {
    problems.push_back(source.OnToken(line, 0, Severity::kWarning, std::move(code), message));
  };
  const std::string command =
      "command 0x" + Hex(record.opcode) + " (\"" + std::string(keyword) + "\")";
  const CommandFacts& facts = record.facts;
  // Does not return: the same command can also get one of the warnings below.
  if (!facts.effect.empty()) {
    warn("game-effect", "In the games " + command + " " + std::string(facts.effect) +
                            ", whatever its name says; the name is kept for existing scripts.");
  }

  const std::string& code = context.profile.game_code;
  const GameReading& reading = facts.In(FamilyOfGame(code));
  if (!reading.Departs()) return;
  const std::string game(GameTitle(code));
  // Counts the opcode byte as well, so ours - 1 is the number of parameter bytes.
  const int ours = record.total_size;
  const std::optional<std::vector<std::uint8_t>> bytes = ParameterBytes(record, values);
  if (reading.nop) {
    std::string message = "In " + game + " " + command + " does nothing and reads no parameter";
    if (ours == 1) {
      message += ".";
    } else if (bytes) {
      // With a total of 2 a single byte follows the opcode, hence "runs" instead of "run".
      message += ": the " + Bytes(ours - 1) + " written after it (" + ByteList(*bytes) + ")" +
                 (ours == 2 ? " runs" : " run") + " as commands.";
    } else {
      message += ": the " + Bytes(ours - 1) + " written after it" + (ours == 2 ? " runs" : " run") +
                 " as commands.";
    }
    warn("game-nop", message);
    return;
  }
  // A size of 0 means the reading does not change the size. With 5 bytes here and 3 in the game,
  // the game reads two parameter bytes, and the warning is dropped if the last two are known to be
  // 0.
  const int theirs = reading.size != 0 ? reading.size : ours;
  // Bytes the game leaves unread run as commands; zeros run as nop and harm nothing.
  if (theirs < ours && bytes &&
      std::all_of(bytes->begin() + (theirs - 1), bytes->end(),
                  [](std::uint8_t b) { return b == 0; }))
    return;
  // When all games read the command the same way, the message speaks of the games together instead
  // of naming the target.
  bool every_game = true;
  for (const GameReading& other : facts.games) {
    every_game = every_game && other.size == reading.size && other.how == reading.how;
  }
  const int difference = theirs > ours ? theirs - ours : ours - theirs;
  // For 3 bytes against 5 this gives "3 bytes, 2 fewer than the 5 written here". Equal sizes mean
  // that the bytes are only divided or used differently, as how describes.
  const std::string size = difference == 0
                               ? "the same " + Bytes(ours)
                               : Bytes(theirs) + ", " + std::to_string(difference) +
                                     (theirs < ours ? " fewer" : " more") + " than the " +
                                     std::to_string(ours) + " written here";
  warn("disputed-layout", (every_game ? "The games' own scripts read " : game + " reads ") +
                              command + " " + std::string(reading.how) + ": " + size + ".");
}

}  // namespace korvex::compiler
