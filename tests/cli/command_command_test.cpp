// korvex-cli command, run as the real program.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs korvex-cli with plain arguments (no shell quoting needed).
CliRun RunCli(const std::string& args) {
  // A file of its own, so that tests running side by side do not share it.
  std::string err_path = ::testing::TempDir() + "korvex_command_XXXXXX";
  const int fd = mkstemp(err_path.data());
  if (fd < 0) return {};
  close(fd);
  const std::string line = std::string(KORVEX_CLI) + " " + args + " 2>" + err_path;
  CliRun run;
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_path, std::ios::binary);
  std::ostringstream text;
  text << err.rdbuf();
  run.err = text.str();
  std::remove(err_path.c_str());
  return run;
}

TEST(CommandSubcommandTest, ShowsTheCardOfACommand) {
  struct Case {
    std::string args;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"command setvar",
       {"0x16 setvar\n", "Size: 5 bytes\n", "\nSets variable A to any value.\n",
        "  1. word     Variable A\n", "  2. word     Value to set A to\n"}},
      {"command SetVar", {"0x16 setvar\n"}},
      {"command trnbattle",
       {"0x5C trainerbattle (written trnbattle in scripts)\n", "Size: 14 bytes"}},
      {"command trainerbattle", {"0x5C trainerbattle"}},
      // Windows-1252 "é" reaches the terminal as UTF-8.
      {"command 0x79",
       {"0x79 givepokemon\n", "Gives the player a Pok\xC3\xA9mon.\n", "  4. dword    Filler\n",
        "Size: 15 bytes\n"}},
      {"command 0x0f", {"0x0F loadpointer\n", "  2. pointer  Pointer to load into memory\n"}},
      {"command waitfanfare", {"Size: 1 byte\n", "Parameters: none\n"}},
      {"command 0xC6", {"Games: FireRed, LeafGreen, Emerald\n"}},
      {"command 0xc5", {"Games: Ruby, Sapphire, FireRed, LeafGreen, Emerald\n"}},
      {"command cmdd5", {"0xD5 cmdd5\n", "Games: Emerald\n", "  1. word     ???\n"}},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 0) << c.args << "\n" << run.err;
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << c.args;
    for (const std::string& line : c.lines) {
      EXPECT_NE(run.out.find(line), std::string::npos) << c.args << " lacks: " << line << "\n"
                                                       << run.out;
    }
  }
}

TEST(CommandSubcommandTest, RefusesWhatItCannotShow) {
  struct Case {
    std::string args;
    int status;
  };
  const std::vector<Case> cases = {
      {"command 0xE3", 1}, {"command 0x", 1}, {"command 0xfoo", 1},      {"command nosuch", 1},
      {"command 22", 1},   {"command", 2},    {"command setvar end", 2},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_TRUE(run.out.empty()) << c.args << ": " << run.out;
    EXPECT_FALSE(run.err.empty()) << c.args;
  }
}

}  // namespace
