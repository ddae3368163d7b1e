#pragma once

#include <optional>
#include <string>
#include <vector>

// Check mode: a whole script analysed without writing anything anywhere. Where a
// compile stops at the first error, a check reports every problem of the script
// (the same errors a compile raises, each with its place) and the warnings a
// compile does not give. The editor's live checking, `korvex-cli check` and the
// language server all call this one function. Safe to call from any thread.
namespace korvex {

enum class Severity { kError, kWarning };

struct Problem {
  // The script's path as requested ("" for unnamed text), or the path of the
  // header file the problem is in.
  std::string file;
  int line = 0;    // from 1
  int column = 0;  // from 1: the first character of the offending token
  int length = 0;  // characters of the offending token, at least 1
  Severity severity = Severity::kError;
  // Errors: "E" and the error number ("E9"); worded errors have codes of their
  // own. Warnings: a short stable name ("unused-block").
  std::string code;
  // UTF-8. The compiler's sentence, then a second sentence naming the thing.
  std::string message;
};

enum class SymbolKind {
  kLabel,   // a label a #org, #dynamic block or = line defines ("@main")
  kDefine,  // #define, from the script or a header read
  kAlias,   // #alias
};

struct Symbol {
  std::string name;  // as written
  SymbolKind kind = SymbolKind::kLabel;
  std::string file;  // as Problem::file
  int line = 0;      // from 1
  int column = 0;    // from 1
  int length = 0;
  // Labels: the block kind the label stands for ("script", "string", "movement",
  // "mart", "braille", ...); defines and aliases: their value.
  std::string detail;
};

struct CheckRequest {
  // The script as Windows-1252 bytes. When absent, script_path is read.
  std::optional<std::string> script_text;
  std::string script_path;
  // The ROM the script is checked against; it is only read. Empty: a blank image
  // of the game's size.
  std::string rom_path;
  // Without a ROM: the game, as a three-letter code (AXV, AXP, BPR, BPG, BPE) or
  // a four-letter one (BPRE). Empty: FireRed.
  std::string game;
  // As in CompileRequest.
  std::string include_base;
  bool read_std_header = true;
  std::vector<std::string> extra_headers;
  std::string program_folder;
};

struct CheckResult {
  // Sorted by file, line and column; the script's own problems first.
  std::vector<Problem> problems;
  // Labels and blocks of the script, defines and aliases of the script and of
  // every header it read.
  std::vector<Symbol> symbols;
  // Set when the check itself could not run (the script or the ROM unreadable);
  // UTF-8. The problem list is empty then.
  std::string failure;
};

// Never throws; finishes on any input.
CheckResult Check(const CheckRequest& request);

}  // namespace korvex
