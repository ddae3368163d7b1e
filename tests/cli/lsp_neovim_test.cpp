// A real language-server client: headless Neovim opens a script with an error
// through korvex-cli lsp, and the diagnostic it gets is written to a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_program.h"

namespace korvex::testing {
namespace {

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The setup a user puts in init.lua (filetype, then a client per script
// buffer), in the form Neovim 0.7 understands, plus the part that reports.
constexpr const char* kInitLua = R"lua(
vim.g.do_filetype_lua = 1 -- Neovim 0.7 reads vim.filetype.add only with this
vim.filetype.add({ extension = { ivc = "ivrel", ivh = "ivrel" } })
local dir = vim.env.KORVEX_TEST_DIR
vim.api.nvim_create_autocmd("FileType", {
  pattern = "ivrel",
  callback = function(args)
    local client = vim.lsp.start_client({
      name = "korvex",
      cmd = { vim.env.KORVEX_CLI, "lsp" },
      root_dir = dir,
      init_options = { dataDir = dir },
    })
    vim.lsp.buf_attach_client(args.buf, client)
  end,
})
vim.api.nvim_create_autocmd("VimEnter", {
  callback = function()
    local buf = vim.api.nvim_get_current_buf()
    vim.wait(20000, function() return #vim.diagnostic.get(buf) > 0 end, 50)
    local lines = {}
    for _, d in ipairs(vim.diagnostic.get(buf)) do
      table.insert(lines, string.format("%d %d %s", d.lnum, d.severity, d.source or ""))
    end
    vim.fn.writefile(lines, dir .. "/diagnostics.txt")
    vim.cmd("qall!")
  end,
})
)lua";

TEST(LanguageServerInNeovim, ADiagnosticArrives) {
  const std::string nvim = FindOnPath("nvim");
  if (nvim.empty()) GTEST_SKIP() << "nvim is not installed";
  TempDir dir;
  std::ofstream(dir / "init.lua") << kInitLua;
  std::ofstream(dir / "std.ivh") << "#define MSG_NORMAL 6\n";
  std::ofstream(dir / "script.ivc") << "#org 0x100\nmsgbox 0x800000 MSG_NORMAL\nbogus 1\nend\n";
  setenv("KORVEX_TEST_DIR", dir.Path().c_str(), 1);
  setenv("KORVEX_CLI", KORVEX_CLI, 1);
  // Nothing of the user's own Neovim setup takes part.
  for (const char* variable :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    setenv(variable, (dir / "home").c_str(), 1);
  }
  std::vector<std::string> args = {"--headless",
                                   "-n",
                                   "-i",
                                   "NONE",
                                   "-u",
                                   (dir / "init.lua").string(),
                                   (dir / "script.ivc").string()};
  std::string program = nvim;
  // Neovim gives up by itself after 20 seconds; timeout guards against a hang at start.
  if (const std::string timeout = FindOnPath("timeout"); !timeout.empty()) {
    args.insert(args.begin(), {"60", nvim});
    program = timeout;
  }
  const ProgramResult result = RunProgram(program, args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::ifstream written(dir / "diagnostics.txt");
  std::string first;
  std::getline(written, first);
  EXPECT_EQ(first, "2 1 korvex");
}

}  // namespace
}  // namespace korvex::testing
