/*
 * Handles the directives that put raw bytes, erase ranges, set the free-space byte, switch
 * autobanking or end the script. The measuring handlers run in the first pass, where they grow the
 * current block and carry out everything that must be settled before dynamic blocks are placed.
 * The writing handlers run in the second pass, where they emit the bytes and the log lines. Values
 * read while measuring travel to the second pass through Remember and Recalled, so both passes
 * work from the same numbers. AddDataDirectives ties each directive word to its pair of handlers.
 */
#include <optional>
#include <string>
#include <utility>

#include "compiler/number_reader.h"
#include "compiler/statement_table.h"
#include "core/error_numbers.h"

// #raw, #reserve, #erase, #eraserange, #freespace, #autobank, #break.
namespace korvex::compiler {
namespace {

// The type a #raw type word selects, or nothing for a value.
std::optional<ParamType> TypeWord(std::string_view word) {
  // The comparison is exact, so only these lower-case spellings select a type; any other token is
  // taken as a value by the callers.
  if (word == "byte" || word == "b" || word == "char") return ParamType::kByte;
  if (word == "word" || word == "i" || word == "int" || word == "integer") return ParamType::kWord;
  if (word == "dword" || word == "l" || word == "long") return ParamType::kDword;
  if (word == "pointer" || word == "p" || word == "ptr") return ParamType::kPointer;
  return std::nullopt;
}

// Has to step through the tokens just as WriteRaw does, or the measured size would not match the
// bytes written. A type word takes no room itself and holds for all values after it until the next
// one: "#raw 1 word 2 3" counts one byte value and two word values.
void MeasureRaw(CompileContext& context, const Statement& statement) {
  ParamType type = ParamType::kByte;
  for (std::size_t i = 1; i < statement.tokens.size(); ++i) {
    if (auto word = TypeWord(statement.tokens[i])) {
      type = *word;
    } else {
      context.Grow(ParamWidth(type));
    }
  }
}

void WriteRaw(CompileContext& context, const Statement& statement) {
  ParamType type = ParamType::kByte;
  for (std::size_t i = 1; i < statement.tokens.size(); ++i) {
    if (auto word = TypeWord(statement.tokens[i])) {
      type = *word;
      continue;
    }
    int width = ParamWidth(type);
    // Room is checked before the value is read, so a lack of room is reported ahead of a malformed
    // value.
    context.CheckRoom(width);
    std::uint32_t value = ReadTyped(context, statement.tokens[i], type);
    // Indexed by the numeric value of ParamType, so the order here must follow that enum: byte,
    // word, dword, pointer.
    static constexpr std::string_view kLabels[] = {"bOut =", "iOut =", "lOut =", "pOut ="};
    context.LogValue(kLabels[static_cast<int>(type)], value);
    std::vector<std::uint8_t> bytes;
    AppendLittleEndian(bytes, value, width);
    context.Write(bytes);
  }
}

void MeasureReserve(CompileContext& context, const Statement& statement) {
  // The cast makes the dword signed, so 0xFFFFFFFF reads as -1 and counts as negative.
  auto amount = static_cast<std::int32_t>(ReadValue(statement.Param(1), ParamType::kDword));
  // A negative amount reserves nothing.
  std::uint32_t reserved = amount > 0 ? static_cast<std::uint32_t>(amount) : 0;
  context.Remember({reserved});
  context.Grow(reserved);
}

void WriteReserve(CompileContext& context, const Statement&) {
  std::int64_t amount = context.Recalled(0);
  context.CheckRoom(amount);
  context.LogValue("lByteAmount =", static_cast<std::uint32_t>(amount));
  // 0x01, not the free-space byte, so later compiles do not take the room.
  if (amount > 0) context.Write(std::vector<std::uint8_t>(static_cast<std::size_t>(amount), 0x01));
}

// Erases in the first pass already, so the range is cleared by the time PlaceBlocks looks for free
// space.
void MeasureErase(CompileContext& context, const Statement& statement) {
  std::uint32_t offset = ReadOffset(statement.Param(1));
  std::uint32_t length = ReadOffset(statement.Param(2));
  std::uint32_t rom_length = context.rom.Length();
  // Testing the offset first keeps the unsigned subtraction from wrapping. With a ROM of 0x1000
  // bytes, offset 0xF00 and length 0x200, only 0x100 bytes remain and the statement fails.
  if (offset > rom_length || length > rom_length - offset) FailNumbered(kErrOutsideRom);
  context.Remember({offset, length});
  context.Erase(offset, length);
}

void WriteErase(CompileContext& context, const Statement&) {
  context.LogValue("lStartOffset =", context.Recalled(0));
  context.LogValue("lLength =", context.Recalled(1));
}

void MeasureEraseRange(CompileContext& context, const Statement& statement) {
  std::uint32_t start = ReadOffset(statement.Param(1));
  std::uint32_t end = ReadOffset(statement.Param(2));
  std::uint32_t rom_length = context.rom.Length();
  if (start > rom_length || end > rom_length) FailNumbered(kErrOutsideRom);
  // Remembered before the swap, so the log shows the two offsets in the order the script gave
  // them.
  context.Remember({start, end});
  if (start > end) std::swap(start, end);
  // The end offset is exclusive: 0x200 and 0x100 are swapped and erase the 0x100 bytes from 0x100
  // to 0x1FF.
  context.Erase(start, end - start);
}

void WriteEraseRange(CompileContext& context, const Statement&) {
  context.LogValue("lStartOffset =", context.Recalled(0));
  context.LogValue("lEndOffset =", context.Recalled(1));
}

void MeasureFreeSpace(CompileContext& context, const Statement& statement) {
  std::uint32_t value = ReadValue(statement.Param(1), ParamType::kByte);
  context.Remember({value});
  // Every non-zero value becomes 0xFF, while the log keeps the number as read. PlaceBlocks runs
  // after the whole first pass, so the last #freespace decides for all blocks of the script. A
  // debug compile keeps the byte it started with.
  if (!context.debug) context.free_space_byte = value != 0 ? 0xFF : 0x00;
}

void WriteFreeSpace(CompileContext& context, const Statement&) {
  context.LogValue("bFreeSpace =", context.Recalled(0));
}

// Has no measuring counterpart, so the switch takes effect only as the second pass reaches the
// line. An unknown word such as "yes" turns autobanking on with a warning instead of failing.
void WriteAutobank(CompileContext& context, const Statement& statement) {
  std::string_view word = statement.Param(1);
  if (word == "off" || word == "0") {
    context.autobank = false;
    context.LogLine(" > Autobanking is now OFF");
  } else if (word == "on" || word == "1") {
    context.autobank = true;
    context.LogLine(" > Autobanking is now ON");
  } else {
    context.autobank = true;
    context.LogLine(" > Warning: Autobank parameter should be either ON or OFF.");
    context.LogLine(" > Autobanking is now ON anyway.");
  }
}

// Registered for both passes, so that measuring and writing end at the same statement.
void Stop(CompileContext& context, const Statement&) {
  context.stop = true;
}

}  // namespace

void AddDataDirectives(StatementTable& table) {
  // Only statements that put bytes at the current position ask for an #org; the erase directives
  // carry their own offsets.
  StatementKind raw{.count_rule = CountRule::kAtLeastOne,
                    .needs_org = true,
                    .measure = &MeasureRaw,
                    .write = &WriteRaw};
  table["#raw"] = raw;
  table["#binary"] = raw;
  table["#put"] = raw;
  table["#reserve"] = {
      .count = 1, .needs_org = true, .measure = &MeasureReserve, .write = &WriteReserve};
  table["#erase"] = {.count = 2, .measure = &MeasureErase, .write = &WriteErase};
  table["#eraserange"] = {.count = 2, .measure = &MeasureEraseRange, .write = &WriteEraseRange};
  table["#freespace"] = {.count = 1, .measure = &MeasureFreeSpace, .write = &WriteFreeSpace};
  table["#autobank"] = {.count = 1, .write = &WriteAutobank};
  StatementKind stop{.count = 0, .measure = &Stop, .write = &Stop};
  table["#break"] = stop;
  table["#stop"] = stop;
}

}  // namespace korvex::compiler
