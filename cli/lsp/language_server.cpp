/*
 * Turns the client's message bodies into handler calls and sends back what comes of them.
 * RunLanguageServer reads framed messages and hands them to Receive, which parses them; Dispatch
 * then passes a message with an id to Request and one without to Notification. Handlers share
 * documents_, which keeps each open text with its last check result, and unchecked_, which names
 * the texts whose check was put off because more input was waiting. An initialize request must
 * come first, since it moves stage_ on to running. Handlers report bad input by throwing RpcError,
 * which Dispatch turns into an error response.
 */
#include "cli/lsp/language_server.h"

#include <filesystem>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/lsp/features.h"
#include "cli/lsp/file_uri.h"
#include "cli/lsp/message_stream.h"
#include "core/game.h"
#include "core/version.h"
#include "core/map_tables.h"


namespace korvex::lsp {

namespace {

using nlohmann::json;

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// Announced by Initialize as the way changes are sent. Change still takes a change without a range
// as the whole new text.
constexpr int kIncrementalSync = 2;

// The protocol's messages nest a handful of levels. Copying and printing a value
// recurse, so a deeper message is refused while it is parsed.
constexpr int kMaxNesting = 64;

// Thrown by the handlers; turned into an error response.
struct RpcError {
  int code = kInvalidParams;
  std::string message;
};

[[noreturn]] void BadParams(const std::string& message) {
  throw RpcError{kInvalidParams, message};
}

// The parser stores 5 as number_unsigned but -1 as number_integer and 5.0 as a float, so asking
// for number_unsigned refuses negative and fractional numbers. The reference returned points into
// object, which must outlive it.
const json& Member(const json& object, const char* name, json::value_t type, const char* what) {
  if (!object.is_object()) BadParams(std::string(what) + " must be an object");
  const auto found = object.find(name);
  const bool integer_wanted = type == json::value_t::number_unsigned;
  if (found == object.end() ||
      (integer_wanted ? !found->is_number_unsigned() : found->type() != type)) {
    BadParams(std::string(what) + "." + name + " is missing or of the wrong type");
  }
  return *found;
}

// A position of a change's range as (line, UTF-16 character); numbers past
// what an int holds lie past the text anyway.
std::pair<int, int> PositionOf(const json& range, const char* which) {
  const json& position = Member(range, which, json::value_t::object, "range");
  const auto number = [&](const char* name) {
    const auto value =
        Member(position, name, json::value_t::number_unsigned, which).get<std::uint64_t>();
    // Clamped before the cast: 4294967296 becomes 2147483647, a place past the text, where a bare
    // cast would wrap it to 0 and point at the start.
    return static_cast<int>(std::min<std::uint64_t>(value, INT32_MAX));
  };
  return {number("line"), number("character")};
}

std::string UriOf(const json& params) {
  const json& document = Member(params, "textDocument", json::value_t::object, "params");
  return Member(document, "uri", json::value_t::string, "textDocument").get<std::string>();
}

// Serialised without throwing: text that is not UTF-8 is replaced, not refused.
std::string Serialise(const json& message) {
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

// With base "/work", "inc/../a.ivh" becomes "/work/a.ivh". An empty path stays empty, because an
// empty rom_path means that no ROM is set; joined to the base it would name the folder instead.
std::string ResolvedPath(const std::string& path, const std::filesystem::path& base) {
  if (path.empty()) return path;
  std::filesystem::path resolved(path);
  if (resolved.is_relative() && !base.empty()) resolved = base / resolved;
  return resolved.lexically_normal().string();
}

}  // namespace

LanguageServer::LanguageServer(ServerOptions options, Sender send, std::ostream& log)
    : options_(std::move(options)), send_(std::move(send)), log_(log) {}

// Each outcome but a valid message is answered here with an error; the rest goes to Dispatch.
// Parsing is told not to throw, so a syntax error shows up as a discarded value.
void LanguageServer::Receive(std::string_view body) {
  bool too_deep = false;
  // A value opened too deep is dropped unbuilt; the parse itself does not recurse.
  const json::parser_callback_t limit = [&too_deep](int depth, json::parse_event_t event, json&) {
    // The outermost value is reported at depth 0, so 64 nested levels pass (depths 0 to 63) and
    // the 65th is dropped.
    if ((event != json::parse_event_t::object_start && event != json::parse_event_t::array_start) ||
        depth < kMaxNesting)
      return true;
    too_deep = true;
    return false;
  };
  json message = json::parse(body, limit, false);
  if (message.is_discarded()) {
    log_ << "korvex-cli lsp: a message is not valid JSON\n";
    SendError(nullptr, kParseError, "Parse error: the message is not valid JSON");
  } else if (too_deep) {
    const std::string problem =
        "the message nests deeper than " + std::to_string(kMaxNesting) + " levels";
    log_ << "korvex-cli lsp: " << problem << '\n';
    // What is left of it still names the request, so the client stops waiting.
    const auto id = message.find("id");
    // find gives end() on anything but an object, so a top-level array ends up with a null id
    // here.
    const bool usable = id != message.end() && (id->is_string() || id->is_number_integer());
    SendError(usable ? *id : json(nullptr), kInvalidRequest, "Invalid request: " + problem);
  } else {
    Dispatch(message);
  }
  // A change may have been put off because of the very message just handled, which need not touch
  // that document. Trying again after each message keeps the check from waiting for another
  // change.
  CheckWaitingWhenIdle();
}

void LanguageServer::ReceiveUnreadable(std::string_view problem) {
  log_ << "korvex-cli lsp: " << problem << '\n';
  SendError(nullptr, kParseError, "Parse error: " + std::string(problem));
  CheckWaitingWhenIdle();
}

void LanguageServer::CheckWaiting() {
  while (!unchecked_.empty()) {
    // Looked up before the erase, which destroys the string that begin() refers to. The URI leaves
    // the set before the check runs, so a check that throws is not repeated for ever.
    const auto found = documents_.find(*unchecked_.begin());
    unchecked_.erase(unchecked_.begin());
    if (found != documents_.end()) CheckAndPublish(found->second);
  }
}

void LanguageServer::CheckWaitingWhenIdle() {
  // Without an input_waiting_ callback the input counts as idle, so nothing is put off.
  if (exited_ || unchecked_.empty() || (input_waiting_ && input_waiting_())) return;
  CheckWaiting();
}

void LanguageServer::Dispatch(const json& message) {
  if (!message.is_object()) {
    SendError(nullptr, kInvalidRequest, "Invalid request: a message must be a JSON object");
    return;
  }
  const auto id = message.find("id");
  // A null id is treated like a missing one: the message is a notification and gets no response.
  const bool has_id = id != message.end() && !id->is_null();
  if (has_id && !id->is_string() && !id->is_number_integer()) {
    SendError(nullptr, kInvalidRequest, "Invalid request: an id must be a number or a string");
    return;
  }
  const auto version = message.find("jsonrpc");
  const auto method = message.find("method");
  // A missing "jsonrpc" member is tolerated; only a wrong value is refused.
  if ((version != message.end() && *version != "2.0") ||
      (method != message.end() && !method->is_string())) {
    SendError(has_id ? *id : json(nullptr), kInvalidRequest,
              "Invalid request: not a JSON-RPC 2.0 message");
    return;
  }
  if (method == message.end()) {
    // A response to a request of ours; the server sends none, so there is nothing to match.
    if (message.contains("result") || message.contains("error")) return;
    SendError(has_id ? *id : json(nullptr), kInvalidRequest, "Invalid request: no method");
    return;
  }
  const std::string name = method->get<std::string>();
  // Missing params become null, which Member later refuses with a message of its own in the
  // handlers that need them.
  const json params = message.value("params", json(nullptr));
  try {
    if (has_id) {
      // Request finishes before anything is sent, so a handler that throws yields the error
      // response alone.
      SendResult(*id, Request(name, params));
    } else {
      Notification(name, params);
    }
  } catch (const RpcError& error) {
    // A notification has no id to answer to, so its failure appears in the log only.
    if (has_id) SendError(*id, error.code, error.message);
    log_ << "korvex-cli lsp: " << name << ": " << error.message << '\n';
  } catch (const std::exception& error) {
    // A fault of ours must not end the session the editor relies on.
    if (has_id) SendError(*id, kInternalError, std::string("Internal error: ") + error.what());
    log_ << "korvex-cli lsp: " << name << ": " << error.what() << '\n';
  }
}

json LanguageServer::Request(const std::string& method, const json& params) {
  if (method == "initialize") {
    if (stage_ != Stage::kWaiting) throw RpcError{kInvalidRequest, "initialize was already sent"};
    // The stage moves on only after Initialize returns. If it throws, the server is still waiting
    // and the client may send initialize again.
    json result = Initialize(params);
    stage_ = Stage::kRunning;
    return result;
  }
  if (stage_ == Stage::kWaiting)
    throw RpcError{kServerNotInitialized, "the server is not initialized yet"};
  // Answers come from the text as it stands, checked.
  CheckWaiting();
  if (stage_ == Stage::kShutDown) throw RpcError{kInvalidRequest, "the server is shutting down"};
  if (method == "shutdown") {
    stage_ = Stage::kShutDown;
    shutdown_ = true;
    return nullptr;
  }

  using Feature = json (*)(const OpenDocument&, int, int);
  // The features that work at a position share one signature and the position handling below.
  // Document symbols need no position, so they are answered before it.
  Feature feature = nullptr;
  if (method == "textDocument/completion") feature = &CompletionsAt;
  if (method == "textDocument/hover") feature = &HoverAt;
  if (method == "textDocument/definition") feature = &DefinitionAt;
  if (method == "textDocument/documentSymbol") {
    const auto found = documents_.find(UriOf(params));
    return found == documents_.end() ? json(nullptr) : DocumentSymbols(found->second);
  }
  if (!feature) throw RpcError{kMethodNotFound, "Method not found: " + method};

  const std::string uri = UriOf(params);
  const json& position = Member(params, "position", json::value_t::object, "params");
  const json& line = Member(position, "line", json::value_t::number_unsigned, "position");
  const json& character = Member(position, "character", json::value_t::number_unsigned, "position");
  const auto found = documents_.find(uri);
  // A document never opened, or a place outside its text: nothing to say.
  if (found == documents_.end() || line.get<std::uint64_t>() > INT32_MAX ||
      character.get<std::uint64_t>() > INT32_MAX) {
    return nullptr;
  }
  // Both numbers were held against INT32_MAX above, so narrowing them to int loses nothing.
  const int line_index = line.get<int>();
  const auto column = found->second.text.ColumnAt(line_index, character.get<int>());
  // The features take the text's own column, not the client's character; where the text has no
  // such column the answer is null.
  if (!column) return nullptr;
  json result = feature(found->second, line_index, *column);
  if (feature == &HoverAt) AddMapEvents(result, found->second, line_index, *column);
  return result;
}

// The hover stays as it was when there is no ROM, the place has no offset, the ROM or its tables
// cannot be read, or no event points there. It may come in as null, when HoverAt had nothing to
// say.
void LanguageServer::AddMapEvents(json& hover, const OpenDocument& document, int line,
                                  int column) const {
  if (options_.rom_path.empty()) return;
  const auto offset = OrgOffsetAt(document, line, column);
  if (!offset) return;
  // Read afresh: a hover is rare, and the ROM may have changed since the last.
  const auto rom = RomImage::Open(options_.rom_path, nullptr, /*make_writable=*/false);
  const auto tables = rom ? maps::ReadMapTables(*rom) : std::nullopt;
  if (!tables) return;
  std::string text;
  for (const std::string& event : maps::EventsPointingTo(*tables, *offset)) {
    text += (text.empty() ? "" : "\n") + event;
  }
  if (text.empty()) return;
  if (hover.is_null()) {
    hover = {{"contents", {{"kind", "plaintext"}, {"value", text}}}};
  } else {
    // Relies on HoverAt's contents holding a string under "value"; with any other type there, get
    // throws and the hover is answered with an internal error.
    hover["contents"]["value"] = hover["contents"]["value"].get<std::string>() + "\n\n" + text;
  }
}

void LanguageServer::Notification(const std::string& method, const json& params) {
  // Tested before the stage, so that an exit ends the loop even if initialize never came.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialize and after shutdown only the exit counts.
  if (stage_ != Stage::kRunning) return;
  // A method that matches none of these is ignored, as a notification cannot be answered.
  if (method == "textDocument/didOpen") Open(params);
  if (method == "textDocument/didChange") Change(params);
  if (method == "textDocument/didClose") Close(params);
  if (method == "textDocument/didSave") {
    // Headers may have changed on disk alongside.
    const auto found = documents_.find(UriOf(params));
    if (found != documents_.end()) CheckAndPublish(found->second);
  }
}

json LanguageServer::Initialize(const json& params) {
  if (!params.is_object()) BadParams("initialize needs its params object");
  // Relative paths in the options are taken from the workspace root.
  std::filesystem::path root;
  if (params.contains("rootUri") && params["rootUri"].is_string()) {
    // A rootUri that is no local file leaves root empty, and rootPath is not tried. Relative paths
    // then stay relative.
    if (auto path = PathFromFileUri(params["rootUri"].get<std::string>())) root = *path;
  } else if (params.contains("rootPath") && params["rootPath"].is_string()) {
    root = params["rootPath"].get<std::string>();
  }
  const auto options = params.find("initializationOptions");
  if (options != params.end() && !options->is_null()) {
    const char* what = "initializationOptions";
    if (!options->is_object()) BadParams("initializationOptions must be an object");
    // An option the client leaves out keeps the value the server was started with; one of the
    // wrong type fails initialize.
    auto text = [&](const char* name, std::string& target, bool path) {
      if (!options->contains(name)) return;
      target = Member(*options, name, json::value_t::string, what).get<std::string>();
      if (path) target = ResolvedPath(target, root);
    };
    // An unknown game fails initialize itself, as --game does the command line,
    // rather than every document that is opened later.
    std::string game = options_.game;
    // Read into a copy, so a refused name does not overwrite options_.game.
    text("game", game, false);
    if (options->contains("game")) {
      const std::optional<std::string> code = NormalizedGameCode(game);
      if (!code) BadParams("initializationOptions.game takes " + GameCodeList());
      options_.game = *code;
    }
    text("rom", options_.rom_path, true);
    text("dataDir", options_.program_folder, true);
    if (options->contains("headers")) {
      const json& headers = Member(*options, "headers", json::value_t::array, what);
      // The client's list replaces the configured headers rather than adding to them; an empty
      // array therefore removes them all.
      options_.headers.clear();
      for (const json& header : headers) {
        if (!header.is_string()) BadParams("initializationOptions.headers must hold strings");
        options_.headers.push_back(ResolvedPath(header.get<std::string>(), root));
      }
    }
  }
  // In these nested braces a list made up of name and value pairs becomes an object, and any other
  // list an array: {"@", "#"} holds plain strings and so stays an array.
  return {
      {"capabilities",
       {{"textDocumentSync", {{"openClose", true}, {"change", kIncrementalSync}, {"save", true}}},
        {"completionProvider", {{"triggerCharacters", {"@", "#"}}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"documentSymbolProvider", true}}},
      {"serverInfo", {{"name", "korvex-cli"}, {"version", kVersion}}}};
}

void LanguageServer::Open(const json& params) {
  const json& item = Member(params, "textDocument", json::value_t::object, "params");
  OpenDocument document;
  document.uri = Member(item, "uri", json::value_t::string, "textDocument").get<std::string>();
  document.path = PathFromFileUri(document.uri).value_or("");
  document.program_folder = options_.program_folder;
  if (item.contains("version") && item["version"].is_number_integer())
    document.version = item["version"].get<int>();
  document.text =
      DocumentText(Member(item, "text", json::value_t::string, "textDocument").get<std::string>());
  // Copied because document is moved from on the next line, while the URI is still needed as the
  // key and for the erase.
  const std::string uri = document.uri;
  // Opening a URI that is already open replaces its document, old check included.
  OpenDocument& stored = documents_.insert_or_assign(uri, std::move(document)).first->second;
  unchecked_.erase(uri);
  CheckAndPublish(stored);
}

void LanguageServer::Change(const json& params) {
  const auto found = documents_.find(UriOf(params));
  if (found == documents_.end()) BadParams("a change to a document that is not open");
  const json& changes = Member(params, "contentChanges", json::value_t::array, "params");
  if (changes.empty()) return;
  // Each change applies to the text the one before left: a range replaced, or
  // (without a range) the whole text. A bad change leaves the text as it was.
  DocumentText text = found->second.text;
  // With the text "ab", a first change inserting "x" at character 0 gives "xab"; a second one
  // deleting characters 1 to 2 then removes the "a", leaving "xb".
  for (const json& change : changes) {
    if (!change.is_object()) BadParams("a change must be an object");
    const std::string inserted =
        Member(change, "text", json::value_t::string, "contentChanges").get<std::string>();
    if (!change.contains("range")) {
      text = DocumentText(inserted);
      continue;
    }
    const json& range = Member(change, "range", json::value_t::object, "contentChanges");
    const auto [from_line, from_character] = PositionOf(range, "start");
    const auto [to_line, to_character] = PositionOf(range, "end");
    auto edited = text.Edited(from_line, from_character, to_line, to_character, inserted);
    if (!edited) BadParams("a change's range must run forwards from a position in the text");
    text = std::move(*edited);
  }
  OpenDocument& document = found->second;
  document.text = std::move(text);
  const json& item = params["textDocument"];
  if (item.contains("version") && item["version"].is_number_integer())
    document.version = item["version"].get<int>();
  // Of three changes that arrive together, the first two only put the URI in the set. The third
  // finds no input waiting and runs the one check.
  if (input_waiting_ && input_waiting_()) {
    unchecked_.insert(document.uri);
    return;
  }
  unchecked_.erase(document.uri);
  CheckAndPublish(document);
}

void LanguageServer::Close(const json& params) {
  const std::string uri = UriOf(params);
  unchecked_.erase(uri);
  if (documents_.erase(uri) == 0) return;
  // The empty list makes the client clear the problems it still shows for this document.
  SendNotification("textDocument/publishDiagnostics",
                   {{"uri", uri}, {"diagnostics", json::array()}});
}

void LanguageServer::CheckAndPublish(OpenDocument& document) {
  CheckRequest request;
  request.script_text = document.text.Script();
  request.script_path = document.path;
  request.rom_path = options_.rom_path;
  request.game = options_.game;
  request.extra_headers = options_.headers;
  request.program_folder = options_.program_folder;
  // Stored before Diagnostics reads the document, and kept for the features, which answer later
  // requests from it.
  document.check = Check(request);
  SendNotification("textDocument/publishDiagnostics", Diagnostics(document));
}

void LanguageServer::SendResult(const json& id, const json& result) {
  send_(Serialise({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}));
}

// The id is null when the message could not be tied to a request.
void LanguageServer::SendError(const json& id, int code, const std::string& message) {
  send_(Serialise(
      {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}));
}

void LanguageServer::SendNotification(const std::string& method, const json& params) {
  send_(Serialise({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}));
}

int RunLanguageServer(std::istream& in, std::ostream& out, std::ostream& log,
                      ServerOptions options) {
  LanguageServer server(
      std::move(options), [&out](const std::string& body) { WriteMessage(out, body); }, log);
  MessageReader reader(in);
  // Bytes already buffered, or ready on the stream, are more of the client's input.
  server.SetInputWaiting([&in] { return in.rdbuf()->in_avail() > 0; });
  // Next blocks until a message or the end of the input, so the exit flag is looked at after each
  // message handled.
  while (!server.HasExited()) {
    ReadOutcome outcome = reader.Next();
    switch (outcome.kind) {
      case ReadOutcome::Kind::kMessage:
        server.Receive(outcome.body);
        break;
      case ReadOutcome::Kind::kBadHeader:
      case ReadOutcome::Kind::kTooLarge:
        // The reader can still find the next message after these two, so the client gets an error
        // and the loop goes on.
        server.ReceiveUnreadable(outcome.problem);
        break;
      case ReadOutcome::Kind::kOutOfStep:
        server.ReceiveUnreadable(outcome.problem);
        log << "korvex-cli lsp: stopping, as no further message can be read\n";
        // Returned directly instead of ExitCode(), so losing the stream counts as a failure even
        // after a shutdown.
        return 1;
      case ReadOutcome::Kind::kEnd:
        // The client went away without an exit: fine after a shutdown, a fault before.
        return server.ExitCode();
    }
  }
  return server.ExitCode();
}

}  // namespace korvex::lsp
