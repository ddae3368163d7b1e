#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/check.h"
#include "compiler/compile_context.h"
#include "core/command_database.h"

// What the parts of a check share: the script's lines as written and as
// prepared, and problems placed on the tokens of those lines.
namespace korvex::compiler {

class CheckSource {
 public:
  // `starts`: where each prepared line begins in its source line (PrepareLines).
  CheckSource(std::string file, std::vector<std::string> raw, std::vector<std::string> prepared,
              std::vector<std::size_t> starts);

  const std::string& File() const { return file_; }
  std::size_t LineCount() const { return prepared_.size(); }
  // Source line i (from 0) as written and as prepared (comments cut, lower case).
  std::string_view Raw(std::size_t i) const;
  std::string_view Prepared(std::size_t i) const;
  // Where prepared line i begins in its source line.
  std::size_t Start(std::size_t i) const;

  // Token k of prepared line i (split at single spaces), or an empty view when
  // the line has fewer tokens.
  std::string_view Token(std::size_t i, std::size_t k) const;
  // Token k as written in the source (its case kept).
  std::string_view Written(std::size_t i, std::size_t k) const;
  // Column (from 1) of token k of line i; past the line's end when it has none.
  int Column(std::size_t i, std::size_t k) const;
  // Column of character `at` of the prepared line i.
  int ColumnAt(std::size_t i, std::size_t at) const;

  // A problem on token k of line i (the whole token; an empty token counts 1).
  Problem OnToken(std::size_t i, std::size_t k, Severity severity, std::string code,
                  std::string_view message) const;
  // A problem on `length` characters from character `at` of the prepared line.
  Problem OnSpan(std::size_t i, std::size_t at, std::size_t length, Severity severity,
                 std::string code, std::string_view message) const;

 private:
  std::string file_;
  std::vector<std::string> raw_;
  std::vector<std::string> prepared_;
  std::vector<std::size_t> starts_;
};

// Windows-1252 bytes of a message to UTF-8.
std::string MessageText(std::string_view windows1252);

// Labels and aliases are one token, so the token index of a view into a line
// that substitution rewrote is the index it has in the source: the number of
// spaces before it. npos when the view is not inside the line.
std::size_t TokenIndex(std::string_view line, std::string_view token);

// The failure of a statement as a problem on its line, with the compiler's
// sentence and a second one that names the thing.
Problem FailureProblem(const CheckSource& source, const CompileContext& context, std::size_t index,
                       std::string_view dispatched, const CompileFailure& failure);

// Warnings that need the whole script: blocks, reachability, text, labels,
// disputed command layouts; and the labels with their block kinds. `lines` is
// the buffer after substitution, with the lines that failed emptied.
void AnalyseScript(const CheckSource& source, const CompileContext& context,
                   const std::vector<std::string>& lines, const std::vector<bool>& failed,
                   std::vector<Problem>& problems, std::vector<Symbol>& symbols);

// The values of a statement's parameters, where they are plain numbers.
using ParameterValues = std::vector<std::optional<std::uint32_t>>;

// Warnings on a native command whose effect or reading in the target game is
// not what its name or the table says: game-effect, game-nop, disputed-layout.
void CheckGameFacts(const CheckSource& source, const CompileContext& context, std::size_t line,
                    std::string_view keyword, const CommandRecord& record,
                    const ParameterValues& values, std::vector<Problem>& problems);

}  // namespace korvex::compiler
