// The language server on arbitrary client bytes: the reader never returns a body
// over its limit or one longer than the input, and neither it nor the server
// crashes or throws, however deep a message nests; every reply the server sends
// is valid JSON.
#include <cstdint>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/lsp/language_server.h"
#include "cli/lsp/message_stream.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using korvex::fuzz::Check;
  using korvex::lsp::ReadOutcome;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream log;
  korvex::lsp::LanguageServer server(
      {}, [](const std::string& body) { Check(nlohmann::json::accept(body)); }, log);
  korvex::lsp::MessageReader reader(in);
  // Each outcome takes at least one byte, so this ends.
  for (ReadOutcome outcome = reader.Next(); outcome.kind != ReadOutcome::Kind::kEnd;
       outcome = reader.Next()) {
    if (outcome.kind == ReadOutcome::Kind::kMessage) {
      Check(outcome.body.size() <= size && outcome.body.size() <= korvex::lsp::kMaxMessageBytes);
      server.Receive(outcome.body);
    } else {
      Check(!outcome.problem.empty());
      server.ReceiveUnreadable(outcome.problem);
      if (outcome.kind == ReadOutcome::Kind::kOutOfStep) break;
    }
    if (server.HasExited()) break;
  }
  return 0;
}
