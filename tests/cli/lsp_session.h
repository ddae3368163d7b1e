#pragma once

// Runs `korvex-cli lsp` as a child process with pipes on both ends and speaks
// the framed protocol to it, the way an editor does. Every read has a time
// limit, so a server that stops answering fails the test instead of hanging it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvex::testing {

class LspSession {
 public:
  // Standard error goes to error_file, for tests that read what the server says there.
  explicit LspSession(const std::vector<std::string>& extra_args = {},
                      const std::string& error_file = "/dev/null") {
    signal(SIGPIPE, SIG_IGN);  // a server that died must fail the test, not kill it
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    std::vector<std::string> args = {KORVEX_CLI, "lsp"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, KORVEX_CLI, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    if (spawned != 0) throw std::runtime_error("cannot start korvex-cli");
    in_ = to_child[1];
    out_ = from_child[0];
  }
  ~LspSession() {
    CloseInput();
    if (out_ >= 0) close(out_);
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  LspSession(const LspSession&) = delete;
  LspSession& operator=(const LspSession&) = delete;

  // Bytes exactly as given; false when the server no longer reads.
  bool SendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = write(in_, bytes.data() + done, bytes.size() - done);
      if (written <= 0) return false;
      done += static_cast<std::size_t>(written);
    }
    return true;
  }
  static std::string Frame(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  bool Send(const nlohmann::json& message) { return SendRaw(Frame(message.dump())); }

  void Request(int id, const std::string& method, const nlohmann::json& params) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  }
  void Notify(const std::string& method, const nlohmann::json& params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  // The next message from the server, or nullopt after the time limit or at its end.
  std::optional<nlohmann::json> Next(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const std::size_t header_end = buffer_.find("\r\n\r\n");
      if (header_end != std::string::npos) {
        const std::size_t colon = buffer_.find(':');
        const std::size_t length = std::stoul(buffer_.substr(colon + 1, header_end - colon - 1));
        if (buffer_.size() >= header_end + 4 + length) {
          const std::string body = buffer_.substr(header_end + 4, length);
          buffer_.erase(0, header_end + 4 + length);
          return nlohmann::json::parse(body);
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd ready{.fd = out_, .events = POLLIN, .revents = 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[65536];
      const ssize_t got = read(out_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // The next message that matches, skipping others (diagnostics arrive unasked).
  std::optional<nlohmann::json> NextWhere(
      const std::function<bool(const nlohmann::json&)>& wanted) {
    while (std::optional<nlohmann::json> message = Next()) {
      if (wanted(*message)) return message;
    }
    return std::nullopt;
  }
  std::optional<nlohmann::json> Response(int id) {
    return NextWhere(
        [id](const nlohmann::json& m) { return m.value("id", nlohmann::json()) == id; });
  }
  std::optional<nlohmann::json> Diagnostics() {
    return NextWhere([](const nlohmann::json& m) {
      return m.value("method", "") == "textDocument/publishDiagnostics";
    });
  }

  void Initialize(const nlohmann::json& options = nullptr) {
    Request(1, "initialize",
            {{"processId", nullptr},
             {"capabilities", nlohmann::json::object()},
             {"initializationOptions", options}});
    Response(1);
    Notify("initialized", nlohmann::json::object());
  }

  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // The exit code, waiting at most the limit; nullopt when the server is still running.
  std::optional<int> ExitCode(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!exit_code_) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else if (std::chrono::steady_clock::now() > deadline) {
        return std::nullopt;
      } else {
        usleep(10000);
      }
    }
    return exit_code_;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::optional<int> exit_code_;
};

}  // namespace korvex::testing
