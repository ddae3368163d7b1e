#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/lsp/open_document.h"

// The language server: JSON-RPC requests and notifications in, responses and
// diagnostics out. It holds the open documents and checks each one whenever it
// opens or changes. Transport-free, so tests can drive it with strings; the
// stream loop at the bottom is what `korvex-cli lsp` runs.
namespace korvex::lsp {

struct ServerOptions {
  std::string program_folder;        // where std.ivh and the other standard headers are
  std::string game;                  // without a ROM: AXV, AXP, BPR, BPG or BPE; empty FireRed
  std::string rom_path;              // a ROM the scripts are checked against (read only)
  std::vector<std::string> headers;  // read by every check after std.ivh
};

class LanguageServer {
 public:
  // Receives each outgoing message body, serialised.
  using Sender = std::function<void(const std::string&)>;

  LanguageServer(ServerOptions options, Sender send, std::ostream& log);

  // One message body as the client sent it.
  void Receive(std::string_view body);
  // A message that could not be taken off the wire; problem says why.
  void ReceiveUnreadable(std::string_view problem);
  // Tells whether more of the client's input is already waiting. While it is, a
  // change is not checked yet: a fast typist's burst is checked once, after its
  // last change (and before any request about the document is answered).
  void SetInputWaiting(std::function<bool()> waiting) { input_waiting_ = std::move(waiting); }

  bool HasExited() const { return exited_; }
  // 0 when the client asked for a shutdown before the exit, as the protocol has it.
  int ExitCode() const { return shutdown_ ? 0 : 1; }

 private:
  enum class Stage { kWaiting, kRunning, kShutDown };

  void Dispatch(const nlohmann::json& message);
  nlohmann::json Request(const std::string& method, const nlohmann::json& params);
  void Notification(const std::string& method, const nlohmann::json& params);

  nlohmann::json Initialize(const nlohmann::json& params);
  void Open(const nlohmann::json& params);
  void Change(const nlohmann::json& params);
  void Close(const nlohmann::json& params);
  void CheckAndPublish(OpenDocument& document);
  // With a ROM: names the map events that point to the offset of an #org line.
  void AddMapEvents(nlohmann::json& hover, const OpenDocument& document, int line,
                    int column) const;
  // Checks the changed documents whose check waited, now, or only once no
  // input is waiting.
  void CheckWaiting();
  void CheckWaitingWhenIdle();

  void SendResult(const nlohmann::json& id, const nlohmann::json& result);
  void SendError(const nlohmann::json& id, int code, const std::string& message);
  void SendNotification(const std::string& method, const nlohmann::json& params);

  ServerOptions options_;
  Sender send_;
  std::ostream& log_;
  Stage stage_ = Stage::kWaiting;
  bool shutdown_ = false;
  bool exited_ = false;
  std::map<std::string, OpenDocument, std::less<>> documents_;
  std::function<bool()> input_waiting_;
  std::set<std::string> unchecked_;  // changed documents whose check waits
};

// Reads framed messages from in until the client's exit or the end of the
// input, writing framed replies to out and a line per mishap to log. Returns
// the process exit code.
int RunLanguageServer(std::istream& in, std::ostream& out, std::ostream& log,
                      ServerOptions options);

}  // namespace korvex::lsp
