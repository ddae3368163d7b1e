#include "compiler/check.h"

#include "compiler/compiler.h"
#include "core/windows1252.h"

namespace korvex {

// First form: a debug compile of the script, its failure as the one problem.
CheckResult Check(const CheckRequest& request) {
  CompileRequest compile;
  compile.debug = true;
  compile.script_text = request.script_text;
  compile.script_path = request.script_path;
  compile.include_base = request.include_base;
  compile.log_enabled = false;
  compile.read_std_header = request.read_std_header;
  compile.extra_headers = request.extra_headers;
  compile.program_folder = request.program_folder;
  CompilerState state;
  CompileResult compiled = Compile(compile, state);
  CheckResult result;
  if (compiled.success) return result;
  Problem problem;
  problem.file = request.script_path;
  problem.line = compiled.failing_line > 0 ? compiled.failing_line : 1;
  problem.column = 1;
  problem.length = 1;
  problem.code = "E" + std::to_string(compiled.error_number);
  std::string first = compiled.message.substr(0, compiled.message.find('\n'));
  problem.message = ToUtf8(DecodeWindows1252(first));
  result.problems.push_back(std::move(problem));
  return result;
}

}  // namespace korvex
