#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/compile_context.h"

// How a statement's keyword finds its handlers. Native commands come from the
// command database; the compiler's own words and its directives come from two
// tables of statement kinds. A new directive is one more entry: a file of its own
// with an Add...(StatementTable&) function, called from BuildDirectiveTable().
namespace korvex::compiler {

using StatementFn = void (*)(CompileContext&, const Statement&);

enum class CountRule { kExact, kAtLeastOne, kUnchecked };

struct StatementKind {
  CountRule count_rule = CountRule::kExact;
  std::size_t count = 0;          // parameters, for kExact
  bool needs_org = false;         // first pass: an #org or #seek must have come before
  bool emerald_only = false;      // only on Emerald and on a blank header
  bool log_keyword = true;        // second pass: "n - #KEYWORD" before the handler's lines
  StatementFn measure = nullptr;  // first pass, after the checks above
  StatementFn write = nullptr;    // second pass
};

using StatementTable = std::unordered_map<std::string_view, StatementKind>;

// Keywords beginning with "#".
const StatementTable& DirectiveTable();
// The compiler's own words (msgbox, if, trainerbattle, ...).
const StatementTable& WordTable();

void AddPlacementDirectives(StatementTable& table);  // #org, #seek, #dynamic
void AddDataDirectives(StatementTable& table);       // #raw, #reserve, #erase, ...
void AddSymbolDirectives(StatementTable& table);     // #define, #alias, #include, ...
void AddTextDirectives(StatementTable& table);       // #braille
void AddMacroWords(StatementTable& table);

// Dispatches one prepared line in the context's pass.
void DispatchLine(CompileContext& context, std::string_view line,
                  std::vector<std::string_view>& tokens);

// Native commands, also reached by "else".
void MeasureNative(CompileContext& context, const Statement& statement, int opcode);
void WriteNative(CompileContext& context, const Statement& statement, int opcode);

// Text lines ("=" ...).
void MeasureTextLine(CompileContext& context, std::string_view line);
void WriteTextLine(CompileContext& context);

}  // namespace korvex::compiler
