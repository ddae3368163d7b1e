/*
 * Carries out what statement handlers share during a compile: parameter checks, bounds-checked
 * writes, values kept from the first pass, log lines and failures. The helpers throw when a check
 * fails, so their callers have no return code to test. The current line number goes into messages
 * and is the key for remembered values, so it must be set before a statement is handled. In a dry
 * run Write only moves the position and the log functions add nothing.
 */
#include "compiler/compile_context.h"

#include <cstdio>
#include <utility>

#include "core/error_numbers.h"

namespace korvex::compiler {

std::string_view Statement::Param(std::size_t i) const {
  if (i >= tokens.size()) FailNumbered(kErrMissingParameter);
  return tokens[i];
}

CompileContext::CompileContext(RomImage image, bool debug_compile)
    : rom(std::move(image)), debug(debug_compile) {
  // The parameter has been moved from by now, so the profile must be read from the member.
  profile = rom.Profile();
  // A trial compile's scratch image is blank: every opcode, the Emerald-only
  // statements, and zero bytes as free space whatever #freespace says.
  free_space_byte = debug ? 0x00 : profile.free_space_byte;
}

void CompileContext::Grow(std::int64_t bytes) {
  // RunPass starts with no current block, so bytes are added to no block until one becomes
  // current.
  if (current_block >= 0) blocks[static_cast<std::size_t>(current_block)].size += bytes;
}

void CompileContext::RequireOrg() const {
  if (org_count == 0) FailMessage("No #org/#seek directives were found.\nCannot compile.");
}

void CompileContext::CheckCount(const Statement& statement, std::size_t expected) const {
  // The keyword is not counted: three tokens make 2 parameters, which is "Too less" when 3 are
  // expected.
  std::size_t count = statement.ParamCount();
  if (count == expected) return;
  FailMessage(std::string(count > expected ? "Too many parameters" : "Too less parameters") +
              " on line " + std::to_string(line) + ". The correct number is " +
              std::to_string(expected) + ".");
}

void CompileContext::CheckAtLeastOne(const Statement& statement) const {
  if (statement.ParamCount() < 1)
    FailMessage("Too less parameters on line " + std::to_string(line) + ".");
}

void CompileContext::CheckRoom(std::int64_t size) const {
  // Both sides are widened to 64 bits before the sum, and a size that ends exactly at the ROM's
  // length still fits.
  if (static_cast<std::int64_t>(rom.Position()) + size > static_cast<std::int64_t>(rom.Length()))
    FailNumbered(kErrOutsideRom);
}

void CompileContext::Write(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return;
  // The position moves on as in a real write, so later statements are checked at the offsets they
  // would really have.
  if (dry_run) {
    CheckRoom(static_cast<std::int64_t>(bytes.size()));
    rom.Seek(rom.Position() + static_cast<std::uint32_t>(bytes.size()));
    return;
  }
  if (rom.Write(bytes) != 0) FailNumbered(kErrOutsideRom);
}

void CompileContext::Erase(std::uint32_t offset, std::uint32_t count) {
  if (count == 0) return;
  if (rom.Fill(offset, count, free_space_byte) != 0) FailNumbered(kErrOutsideRom);
}

std::uint32_t CompileContext::Recalled(std::size_t index) const {
  // Looks up by source line, so a directive must sit at the same line index in both passes to find
  // its values.
  auto found = remembered_.find(line);
  if (found == remembered_.end() || index >= found->second.size())
    FailNumbered(kErrMissingParameter);
  return found->second[index];
}

void CompileContext::LogLine(std::string_view text) {
  if (dry_run) return;
  if (!log.empty()) log += "\r\n";
  log += text;
}

void CompileContext::LogStatement(std::string_view text) {
  if (dry_run) return;
  std::string entry = std::to_string(line);
  entry += " - ";
  entry += text;
  LogLine(entry);
}

void CompileContext::LogValue(std::string_view label, std::uint32_t value) {
  if (dry_run) return;
  std::string entry = " > ";
  entry += label;
  entry += " 0x";
  entry += Hex(value);
  LogLine(entry);
}

// The token is only a view: a line failure handler may read it while the dispatched line is alive,
// but after the pass has unwound it must not be used.
void FailNumbered(int error_number, Marker marker, std::string_view token) {
  throw CompileFailure{error_number, {}, marker, false, token};
}

void FailMessage(std::string message) {
  throw CompileFailure{0, std::move(message), {}, false, {}};
}

void FailUnknownKeyword(const CompileContext& context, std::string_view keyword) {
  FailMessage("Unknown keyword \"" + Shown(keyword) + "\" at line " + std::to_string(context.line) +
              ".");
}

void FailInvalidKeyword(const CompileContext& context, std::string_view keyword) {
  FailMessage("Invalid keyword \"" + Shown(keyword) + "\" at line " + std::to_string(context.line) +
              ".");
}

std::string Hex(std::uint32_t value) {
  // The longest result, "FFFFFFFF", takes nine characters with its terminator.
  char text[12];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}

std::string Shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a capital H matches, so in a lower-cased token a typed "&h" stays as it is, while
    // "&H1f" becomes "0x1f".
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == 'H') {
      out += "0x";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ShownUpper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The prefix is taken out before the upper-casing, which keeps its x small: "&H1f" becomes
    // "0x1F".
    if (c == '&' && i + 1 < text.size() && text[i + 1] == 'H') {
      out += "0x";
      ++i;
    } else {
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  return out;
}

}  // namespace korvex::compiler
