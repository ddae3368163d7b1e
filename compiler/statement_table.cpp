/*
 * Routes one prepared line at a time to the code that handles it, in whichever pass the context is
 * in. A line is tried as text first, then, unless it begins with "#", as a native command, and
 * last as an entry in one of two keyword tables. The first pass checks a statement before its
 * measure handler runs; the second logs the keyword and runs the write handler. The tables are
 * built on first use and only read after that.
 */
#include "compiler/statement_table.h"

#include "compiler/line_preparation.h"
#include "compiler/remove_directives.h"

namespace korvex::compiler {
namespace {

// The map's keys are string views, so every Add function must register text that outlives the
// table, such as a literal.
StatementTable BuildDirectiveTable() {
  StatementTable table;
  AddPlacementDirectives(table);
  AddDataDirectives(table);
  AddSymbolDirectives(table);
  AddTextDirectives(table);
  AddRemoveDirectives(table);
  return table;
}

StatementTable BuildWordTable() {
  StatementTable table;
  AddMacroWords(table);
  return table;
}

void CheckCount(const CompileContext& context, const StatementKind& kind,
                const Statement& statement) {
  switch (kind.count_rule) {
    case CountRule::kExact:
      context.CheckCount(statement, kind.count);
      break;
    case CountRule::kAtLeastOne:
      context.CheckAtLeastOne(statement);
      break;
    case CountRule::kUnchecked:
      break;
  }
}

}  // namespace

const StatementTable& DirectiveTable() {
  static const StatementTable table = BuildDirectiveTable();
  return table;
}

const StatementTable& WordTable() {
  static const StatementTable table = BuildWordTable();
  return table;
}

void DispatchLine(CompileContext& context, std::string_view line,
                  std::vector<std::string_view>& tokens) {
  if (line.empty()) return;
  bool measuring = context.pass == Pass::kMeasure;
  if (IsTextLine(line)) {
    if (measuring) {
      MeasureTextLine(context, line);
    } else {
      WriteTextLine(context);
    }
    return;
  }
  SplitTokens(line, tokens);
  Statement statement{line, tokens};
  std::string_view keyword = tokens.front();
  bool directive = !keyword.empty() && keyword.front() == '#';
  if (!directive) {
    // Native names are looked up first, so a native command hides an entry of the same name in the
    // word table.
    int opcode = context.names.OpcodeByName(keyword);
    if (opcode >= 0) {
      if (measuring) {
        MeasureNative(context, statement, opcode);
      } else {
        WriteNative(context, statement, opcode);
      }
      return;
    }
  }
  const StatementTable& table = directive ? DirectiveTable() : WordTable();
  auto found = table.find(keyword);
  if (found == table.end()) {
    if (measuring) context.RequireOrg();
    FailUnknownKeyword(context, keyword);
  }
  // found must be a real entry here, so FailUnknownKeyword must not return.
  const StatementKind& kind = found->second;
  if (measuring) {
    if (kind.needs_org) context.RequireOrg();
    if (kind.emerald_only && !context.profile.emerald_statements)
      FailInvalidKeyword(context, keyword);
    // Parameter counts are checked in this pass only; nothing here repeats the check before a
    // write handler runs.
    CheckCount(context, kind, statement);
    if (kind.measure != nullptr) kind.measure(context, statement);
  } else {
    if (kind.emerald_only && !context.profile.emerald_statements)
      FailInvalidKeyword(context, keyword);
    if (kind.log_keyword) context.LogStatement(ShownUpper(keyword));
    if (kind.write != nullptr) kind.write(context, statement);
  }
}

}  // namespace korvex::compiler
