/*
 * Turns text lines and braille statements into bytes. The first pass decodes the line, counts its
 * encoded size, encodes it with an end escape added and appends the result to the context's text
 * table. The second pass does not look at the line again but takes the table's entries one after
 * another, so both passes must meet the texts in the same order.
 */
#include <string>

#include "compiler/line_preparation.h"
#include "compiler/statement_table.h"
#include "core/error_numbers.h"
#include "core/text_codec.h"
#include "core/windows1252.h"

// Text lines and #braille: encoded in the first pass into the text table, written
// from it in the second.
namespace korvex::compiler {
namespace {

using Encoder = EncodeResult (*)(std::u32string_view, std::span<std::uint8_t>);

void AddText(CompileContext& context, std::string text, std::size_t count, Encoder encode,
             std::u32string_view marked) {
  // One byte beyond the count leaves room for the end mark that the escape in marked produces.
  std::vector<std::uint8_t> bytes(count + 1, 0);
  // A character the game's table lacks fails the line (an index out of range).
  if (!encode(marked, bytes).ok) FailNumbered(kErrMissingParameter);
  // Covers the end mark and the zero byte of a dynamic block: a count of 5 stores 6 bytes and
  // grows by 7, even where the zero is not written.
  context.Grow(static_cast<std::int64_t>(count) + 2);
  context.texts.push_back({std::move(text), std::move(bytes)});
}

void WriteText(CompileContext& context, std::string_view kind) {
  if (context.texts_seen >= context.texts.size()) FailNumbered(kErrMissingParameter);
  const TextEntry& entry = context.texts[context.texts_seen++];
  std::vector<std::uint8_t> bytes = entry.bytes;
  // Dynamic blocks keep a zero byte behind each text.
  if (context.InDynamicBlock()) bytes.push_back(0x00);
  context.CheckRoom(static_cast<std::int64_t>(bytes.size()));
  context.LogStatement(std::string(kind) + " [+" + std::to_string(entry.bytes.size()) + "]");
  context.LogLine(" > sText = \"" + entry.text + "\"");
  context.Write(bytes);
}

void MeasureBraille(CompileContext& context, const Statement& statement) {
  // The text starts after "#braille " with its 9 characters; a shorter line gives an empty text.
  std::string text(statement.line.size() > 9 ? statement.line.substr(9) : std::string_view());
  // The braille encoder knows only capital letters and capital escapes, hence also the "\X" below.
  UpperCase(text);
  std::u32string decoded = DecodeWindows1252(text);
  std::size_t count = CountBraille(decoded);
  AddText(context, std::move(text), count, &EncodeBraille, decoded + U"\\X");
}

void WriteBraille(CompileContext& context, const Statement&) {
  WriteText(context, "BRAILLE TEXT");
}

}  // namespace

void MeasureTextLine(CompileContext& context, std::string_view line) {
  context.RequireOrg();
  std::string text(line.size() > 2 ? line.substr(2) : std::string_view());
  std::u32string decoded = DecodeWindows1252(text);
  std::size_t count = CountText(decoded);
  AddText(context, std::move(text), count, &EncodeText, decoded + U"\\x");
}

void WriteTextLine(CompileContext& context) {
  WriteText(context, "RAW TEXT");
}

void AddTextDirectives(StatementTable& table) {
  // Spaces in the text split it into any number of tokens, so no count can be required.
  table["#braille"] = {.count_rule = CountRule::kUnchecked,
                       .needs_org = true,
                       .log_keyword = false,
                       .measure = &MeasureBraille,
                       .write = &WriteBraille};
}

}  // namespace korvex::compiler
