/*
 * Connects the symbol directives to the compile's symbol table. The first-pass handlers change the
 * table, while their second-pass partners only log the parameters, so by the second pass the table
 * is in its final state. The define list works the other way round: it has no first-pass handler
 * and prints what the table holds when the second pass reaches it.
 */
#include <string>

#include "compiler/header_reader.h"
#include "compiler/statement_table.h"

// #define, #alias and their removals, #include, #definelist. They write nothing to
// the ROM and need no #org.
namespace korvex::compiler {
namespace {

void MeasureDefine(CompileContext& context, const Statement& statement) {
  context.symbols.AddDefine(statement.Param(1), statement.Param(2));
}

void WriteDefine(CompileContext& context, const Statement& statement) {
  context.LogLine(" > sSymbol = " + ShownUpper(statement.Param(1)));
  context.LogLine(" > sValue = " + ShownUpper(statement.Param(2)));
}

// The replacement comes first and the word it stands in for second: "#alias foo bar" turns bar
// into foo.
void MeasureAlias(CompileContext& context, const Statement& statement) {
  context.symbols.AddAlias(statement.Param(1), statement.Param(2));
}

void WriteAlias(CompileContext& context, const Statement& statement) {
  context.LogLine(" > sSymbol = " + Shown(statement.Param(1)));
  context.LogLine(" > sAlias = " + Shown(statement.Param(2)));
}

void MeasureUndefine(CompileContext& context, const Statement& statement) {
  context.symbols.RemoveDefine(statement.Param(1));
}

void WriteUndefine(CompileContext& context, const Statement& statement) {
  context.LogLine(" > sSymbol = " + ShownUpper(statement.Param(1)));
}

void MeasureUndefineAll(CompileContext& context, const Statement&) {
  context.symbols.ClearDefines();
}

void MeasureUnalias(CompileContext& context, const Statement& statement) {
  context.symbols.RemoveAlias(statement.Param(1));
}

void WriteUnalias(CompileContext& context, const Statement& statement) {
  context.LogLine(" > sAlias = " + Shown(statement.Param(1)));
}

void MeasureUnaliasAll(CompileContext& context, const Statement&) {
  context.symbols.ClearAliases();
}

// Token 0 is the keyword itself, so the file names start at 1. They are read in the order written.
void MeasureInclude(CompileContext& context, const Statement& statement) {
  for (std::size_t i = 1; i < statement.tokens.size(); ++i)
    ReadHeader(context.symbols, std::string(statement.tokens[i]), context.folders,
               context.header_listener);
}

void WriteInclude(CompileContext& context, const Statement& statement) {
  for (std::size_t i = 1; i < statement.tokens.size(); ++i)
    context.LogLine(" > sFile = " + Shown(statement.tokens[i]));
}

// Shows the defines still live after all first-pass additions and removals, wherever the directive
// stands in the script. With none left it prints no rulers either.
void WriteDefineList(CompileContext& context, const Statement&) {
  auto defines = context.symbols.Defines();
  if (defines.empty()) return;
  const std::string ruler(37, '-');
  std::size_t digits = std::to_string(defines.size()).size();
  context.LogLine(ruler);
  for (std::size_t i = 0; i < defines.size(); ++i) {
    std::string number = std::to_string(i + 1);
    // Pads to the width of the highest number: with 12 defines the first is shown as "#01". The
    // subtraction can't wrap, since i + 1 never exceeds the number of defines.
    number.insert(0, digits - number.size(), '0');
    std::string name = defines[i]->name;
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    context.LogLine("#" + number + " - [" + name + "] > " + defines[i]->value);
  }
  context.LogLine(ruler);
}

}  // namespace

void AddSymbolDirectives(StatementTable& table) {
  StatementKind define{.count = 2, .measure = &MeasureDefine, .write = &WriteDefine};
  table["#define"] = define;
  table["#const"] = define;
  table["#alias"] = {.count = 2, .measure = &MeasureAlias, .write = &WriteAlias};
  StatementKind undefine{.count = 1, .measure = &MeasureUndefine, .write = &WriteUndefine};
  table["#undefine"] = undefine;
  table["#deconst"] = undefine;
  // Without a write handler the second pass logs the keyword and nothing more.
  StatementKind undefine_all{.count = 0, .measure = &MeasureUndefineAll};
  table["#undefineall"] = undefine_all;
  table["#deconstall"] = undefine_all;
  table["#unalias"] = {.count = 1, .measure = &MeasureUnalias, .write = &WriteUnalias};
  table["#unaliasall"] = {.count = 0, .measure = &MeasureUnaliasAll};
  table["#include"] = {
      .count_rule = CountRule::kAtLeastOne, .measure = &MeasureInclude, .write = &WriteInclude};
  // There is nothing to measure, but the first pass still checks that no parameters were given.
  StatementKind list{.count = 0, .write = &WriteDefineList};
  table["#definelist"] = list;
  table["#constlist"] = list;
}

}  // namespace korvex::compiler
