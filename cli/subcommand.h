#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// korvex-cli's subcommand table. Each subcommand lives in a file of its own and
// registers itself with a static SubcommandRegistrar, so the table grows without
// touching the others.
namespace korvex::cli {

struct Io {
  std::ostream& out;
  std::ostream& err;
};

// Exit codes: 0 success, 1 failure of the work itself, 2 usage error.
using SubcommandHandler = std::function<int(const std::vector<std::string>& args, Io& io)>;

struct Subcommand {
  std::string name;      // "text"
  std::string synopsis;  // one line for --help
  std::string help;      // the full text of "help NAME"
  SubcommandHandler run;
};

std::vector<Subcommand>& SubcommandTable();

struct SubcommandRegistrar {
  explicit SubcommandRegistrar(Subcommand command);
};

}  // namespace korvex::cli
