/*
 * Measures and writes the commands described by the command database, one record for each opcode.
 * Measuring checks the parameter count and adds the record's total size; writing emits the opcode
 * byte and then each parameter at the width of its type. The macro words use AppendLittleEndian
 * too, and "else" passes through both halves.
 */
#include <string>

#include "compiler/number_reader.h"
#include "compiler/statement_table.h"
#include "core/command_database.h"
#include "core/text_codec.h"

namespace korvex::compiler {
namespace {

std::string_view ValueLabel(ParamType type) {
  switch (type) {
    case ParamType::kByte:
      return "bByte =";
    case ParamType::kWord:
      return "iWord =";
    case ParamType::kDword:
      return "lDword =";
    case ParamType::kPointer:
      // Pointers share the return below the switch, which also gives a result for a value outside
      // the listed types.
      break;
  }
  return "pPointer =";
}

// A command the current profile does not reach is reported just like an unknown keyword.
void CheckOpcode(const CompileContext& context, const Statement& statement, int opcode) {
  if (opcode > context.profile.highest_opcode) FailInvalidKeyword(context, statement.tokens[0]);
}

}  // namespace

// Low byte first: 0x0143 at width 2 gives 43 01. Bits above the width are dropped; width may be at
// most 4, as a shift by 32 is undefined.
void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void MeasureNative(CompileContext& context, const Statement& statement, int opcode) {
  context.RequireOrg();
  CheckOpcode(context, statement, opcode);
  const CommandRecord& record = CommandDatabase::Instance().Record(opcode);
  context.CheckCount(statement, record.param_count);
  context.Grow(record.total_size);
}

void WriteNative(CompileContext& context, const Statement& statement, int opcode) {
  CheckOpcode(context, statement, opcode);
  const CommandRecord& record = CommandDatabase::Instance().Record(opcode);
  context.CheckRoom(record.total_size);
  std::string head = "(" + HexPad(static_cast<std::uint32_t>(opcode), 2) + ") - ";
  std::string name = record.name;
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  context.LogStatement(head + name + " [+" + std::to_string(record.total_size) + "]");
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(opcode)};
  // The record's total size must be one more than the sum of these widths, since room was measured
  // by it.
  for (std::size_t i = 0; i < record.param_count; ++i) {
    ParamType type = record.params[i].type;
    std::uint32_t value = ReadTyped(context, statement.Param(i + 1), type);
    AppendLittleEndian(bytes, value, ParamWidth(type));
    context.LogValue(ValueLabel(type), value);
  }
  context.Write(bytes);
}

}  // namespace korvex::compiler
