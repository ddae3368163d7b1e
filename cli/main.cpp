/*
 * Hands the arguments to RunCli and returns its status, or 1 when standard output cannot be
 * written.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/subcommand.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  korvex::cli::Io io{std::cout, std::cerr, &std::cin};
  const int status = korvex::cli::RunCli(args, io);
  // Text still in the buffer may fail only now, so the flush comes before the check.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "korvex-cli: cannot write the output\n";
    return 1;
  }
  return status;
}
