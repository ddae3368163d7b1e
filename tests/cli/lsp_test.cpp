// korvex-cli lsp driven over pipes, as an editor drives it.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/lsp_session.h"
#include "support/map_rom_builder.h"
#include "support/rom_builder.h"
#include "support/run_program.h"

namespace korvex::testing {
namespace {

using nlohmann::json;

// Drives a running korvex-cli lsp child over pipes and checks what an editor would see: replies,
// published diagnostics and the exit code. The fixture writes two headers into a temporary
// directory and hands its path over at initialize; the script's text travels in didOpen and is not
// written to disk. A test sends initialize, then opens a document, then asks about positions,
// which count lines and characters from 0. Waiting for a reply by id throws away the messages read
// before it, so a test that needs the diagnostics takes them before its next request.
json At(int line, int character) {
  return {{"line", line}, {"character", character}};
}

// "1" inside depth pairs of open and close.
std::string Nested(int depth, const std::string& open, const std::string& close) {
  // Nested(2, "[", "]") gives "[[1]]". The text is built by loops, not recursion, so the depth of
  // 150,000 used below costs no stack here.
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += "1";
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Gives each test its own directory and document URI. The session is not a member, because some
// tests start it with other arguments or send initialize themselves.
class LanguageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests count on these exact texts: MSG_NORMAL stands at characters 8 to 18 of its line,
    // and FLAG_SEEN in the next header at 8 to 17. Changing a name or its spacing moves the ranges
    // the definition test expects.
    std::ofstream(dir_ / "std.ivh") << "#define MSG_NORMAL 6\n";
    std::ofstream(dir_ / "flags.ivh") << "#define FLAG_SEEN 0x200\n";
    // The URI puts the script beside the two headers, though no file of that name is created. The
    // path is joined on without percent-encoding, so it has to be free of characters that a URI
    // would escape.
    uri_ = "file://" + (dir_ / "script.ivc").string();
  }
  // The server learns the headers' directory from dataDir. A test that needs more, such as a ROM,
  // adds keys to the returned object before sending it.
  json Options() const { return {{"dataDir", dir_.Path().string()}}; }
  // Sends version 1, so later changes in a test count on from 2. As a notification it has no
  // reply; the sign that the server has taken it is the diagnostics it publishes.
  void Open(LspSession& session, const std::string& text) {
    session.Notify("textDocument/didOpen",
                   {{"textDocument",
                     {{"uri", uri_}, {"languageId", "ivrel"}, {"version", 1}, {"text", text}}}});
  }
  // Builds the params shared by hover, definition and completion. A request that needs the
  // document alone, such as documentSymbol, has to build its own.
  json Place(int line, int character) const {
    return {{"textDocument", {{"uri", uri_}}}, {"position", At(line, character)}};
  }

  TempDir dir_;
  std::string uri_;
};

TEST_F(LanguageServerTest, HoverOnAnOrgOffsetNamesTheMapEventsPointingThere) {
  testing::RomBuilder rom(0x8000);
  // The byte put at 0x1000 gives the event's script pointer something to point at, and the first
  // #org below names the same offset.
  rom.Game("BPR").Bytes(0x1000, {0x02});
  testing::MapSpec map;
  // Object 1 has a script of 0 and object 2 points to 0x1000, so the hover has to pick the right
  // event and not merely the first one.
  map.objects = {{.local_id = 1, .x = 0, .y = 0, .script = 0},
                 {.local_id = 2, .x = 1, .y = 1, .script = testing::Ptr(0x1000)}};
  // The bank holds an empty map and then the one with the objects, which makes the latter map 1 of
  // bank 0. An answer that ignored the map's index would say map 0 and fail.
  testing::MapRomBuilder(rom, 0x2000).Place({{testing::MapSpec{}, map}}, 0x3000);
  const std::string path = rom.WriteTo(dir_ / "rom.gba").string();

  LspSession session;
  json options = Options();
  options["rom"] = path;
  // Sent by hand because Initialize() drops the reply, and this test must stop here if the server
  // gave none with the ROM in its options.
  session.Request(1, "initialize",
                  {{"processId", nullptr},
                   {"capabilities", json::object()},
                   {"initializationOptions", options}});
  ASSERT_TRUE(session.Response(1));
  session.Notify("initialized", json::object());
  Open(session, "#org 0x1000\nend\n#org 0x8001000\nend\n#org 0x1100\nend\n");
  session.Request(2, "textDocument/hover", Place(0, 7));
  const auto hover = session.Response(2);
  ASSERT_TRUE(hover);
  // Hover gives null where it has nothing to say. Indexing further into a null through a const
  // json would throw or be undefined, so the type is settled before the text is read.
  ASSERT_TRUE((*hover)["result"].is_object()) << hover->dump();
  EXPECT_TRUE((*hover)["result"]["contents"]["value"].get<std::string>().ends_with(
      "Person 2 (bank 0, map 1)"))
      << hover->dump();
  // The same offset written as a pointer.
  session.Request(3, "textDocument/hover", Place(2, 7));
  const auto pointer = session.Response(3);
  ASSERT_TRUE(pointer);
  EXPECT_NE(pointer->dump().find("Person 2 (bank 0, map 1)"), std::string::npos);
  // Nothing points to the third block.
  session.Request(4, "textDocument/hover", Place(4, 7));
  const auto none = session.Response(4);
  ASSERT_TRUE(none);
  // Searches the whole reply and not the hover text, so the check holds whether the server answers
  // null or describes the block in some other way.
  EXPECT_EQ(none->dump().find("Person"), std::string::npos) << none->dump();
}

TEST_F(LanguageServerTest, ChecksCompletesHoversAndShutsDown) {
  LspSession session;
  session.Request(1, "initialize",
                  {{"processId", nullptr},
                   {"capabilities", json::object()},
                   {"initializationOptions", Options()}});
  const auto initialized = session.Response(1);
  ASSERT_TRUE(initialized);
  // A reference into the reply held by initialized, which therefore has to stay unchanged while
  // the capabilities are read.
  const json& capabilities = (*initialized)["result"]["capabilities"];
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);  // incremental
  EXPECT_EQ(capabilities["hoverProvider"], true);
  EXPECT_EQ(capabilities["definitionProvider"], true);
  EXPECT_EQ(capabilities["documentSymbolProvider"], true);
  session.Notify("initialized", json::object());

  Open(session,
       "#dynamic 0x800000\n#org @main\nmsgbox @hi MSG_NORMAL\nbogus 1\nend\n#org @hi\n= Hi\n");
  // Taken before the hover request, since Response(2) would read past this notification and drop
  // it.
  auto published = session.Diagnostics();
  ASSERT_TRUE(published);
  // This and first below point into the message held by published. They end when published is
  // assigned the next diagnostics, so neither may be used after that.
  const json& params = (*published)["params"];
  EXPECT_EQ(params["uri"], uri_);
  EXPECT_EQ(params["version"], 1);
  ASSERT_FALSE(params["diagnostics"].empty()) << params.dump();
  // The size has to be settled before element 0 is read, because an index past the end of a const
  // json array is undefined.
  ASSERT_EQ(params["diagnostics"].size(), 1u) << params.dump();
  const json& first = params["diagnostics"][0];
  EXPECT_EQ(first["range"]["start"], At(3, 0)) << first.dump();
  EXPECT_EQ(first["range"]["end"], At(3, 5));
  EXPECT_EQ(first["severity"], 1);
  EXPECT_EQ(first["source"], "korvex");
  EXPECT_EQ(first["code"], "unknown-keyword");

  // Character 3 is in the middle of msgbox, yet the range in the answer must span the whole word,
  // 0 to 6.
  session.Request(2, "textDocument/hover", Place(2, 3));
  const auto hover = session.Response(2);
  ASSERT_TRUE(hover);
  EXPECT_NE((*hover)["result"]["contents"]["value"].get<std::string>().find("msgbox"),
            std::string::npos)
      << hover->dump();
  EXPECT_EQ((*hover)["result"]["range"]["start"], At(2, 0));
  EXPECT_EQ((*hover)["result"]["range"]["end"], At(2, 6));

  session.Request(3, "textDocument/completion", Place(2, 3));
  const auto completion = session.Response(3);
  ASSERT_TRUE(completion);
  // The loop alone would pass on an empty list, so this flag proves that msgbox was among the
  // items.
  bool offered = false;
  for (const json& item : (*completion)["result"]["items"]) {
    // The cursor stands after "msg", and this prefix filters the list. The "box" behind the cursor
    // neither narrows it nor becomes part of the replaced range, which ends at 3 and not at 6.
    EXPECT_TRUE(item["label"].get<std::string>().starts_with("msg")) << item.dump();
    if (item["label"] != "msgbox") continue;
    offered = true;
    // The typed "msg" is what the completion replaces.
    EXPECT_EQ(item["textEdit"]["range"]["start"], At(2, 0));
    EXPECT_EQ(item["textEdit"]["range"]["end"], At(2, 3));
    EXPECT_EQ(item["textEdit"]["newText"], "msgbox");
  }
  EXPECT_TRUE(offered) << completion->dump();

  // Full text on change; the mended script has nothing to report.
  session.Notify(
      "textDocument/didChange",
      {{"textDocument", {{"uri", uri_}, {"version", 2}}},
       {"contentChanges", {{{"text", "#org 0x100\nmsgbox 0x800000 MSG_NORMAL\nend\n"}}}}});
  // The change carries no range, so its text replaces the document. Waiting for this result also
  // keeps it from being mistaken for the one that answers version 3.
  published = session.Diagnostics();
  ASSERT_TRUE(published);
  EXPECT_EQ((*published)["params"]["version"], 2);
  EXPECT_EQ((*published)["params"]["diagnostics"], json::array()) << published->dump();

  // Range changes, applied in order: "0x800000" becomes "@nowhere", an
  // undefined label reported where it now stands.
  const auto range = [](int line, int from, int to) {
    // Both ends lie on one line, and the end is exclusive: 7 to 15 covers the eight characters of
    // "0x800000".
    return json{{"start", At(line, from)}, {"end", At(line, to)}};
  };
  session.Notify("textDocument/didChange", {{"textDocument", {{"uri", uri_}, {"version", 3}}},
                                            {"contentChanges",
                                             {{{"range", range(1, 7, 15)}, {"text", "@somewhere"}},
                                              {{"range", range(1, 8, 12)}, {"text", "no"}}}}});
  // The second range counts in the text left by the first. After "@somewhere" is put at 7,
  // characters 8 to 12 are "some", and "no" in their place gives "@nowhere". Measured against the
  // old text, 8 to 12 would have hit "x800" instead.
  published = session.Diagnostics();
  ASSERT_TRUE(published);
  EXPECT_EQ((*published)["params"]["version"], 3);
  ASSERT_EQ((*published)["params"]["diagnostics"].size(), 1u) << published->dump();
  const json& undefined = (*published)["params"]["diagnostics"][0];
  EXPECT_EQ(undefined["range"]["start"], At(1, 7)) << undefined.dump();
  EXPECT_NE(undefined["message"].get<std::string>().find("@nowhere"), std::string::npos)
      << undefined.dump();

  session.Request(4, "shutdown", nullptr);
  const auto shutdown = session.Response(4);
  ASSERT_TRUE(shutdown);
  // The result has to be there and be null: an error reply has no such member.
  EXPECT_TRUE((*shutdown)["result"].is_null());
  session.Notify("exit", nullptr);
  // An exit that follows shutdown ends with 0. The same notification without it ends with 1, as a
  // later test checks.
  EXPECT_EQ(session.ExitCode(), 0);
}

// Columns go out in UTF-16 units: an emoji before a character counts twice.
TEST_F(LanguageServerTest, CharactersWindows1252LacksAreReportedWhereTheyStand) {
  LspSession session;
  // The reply is not needed here, so the helper can drop it. If initialize failed, the wait for
  // diagnostics below would show it.
  session.Initialize(Options());
  Open(session,
       "#org 0x100\nmsgbox @t MSG_NORMAL\nend\n#org @t\n= \xF0\x9F\x98\x80 x\xE2\x98\x83 "
       "\xC3\xA9\n");
  const auto published = session.Diagnostics();
  ASSERT_TRUE(published);
  std::vector<std::pair<json, json>> ranges;
  for (const json& diagnostic : (*published)["params"]["diagnostics"]) {
    // Other problems in the script are passed over, so this test does not depend on what else the
    // checker reports.
    if (diagnostic["code"] != "not-windows-1252") continue;
    ranges.emplace_back(diagnostic["range"]["start"], diagnostic["range"]["end"]);
    EXPECT_EQ(diagnostic["severity"], 1);
  }
  const std::vector<std::pair<json, json>> expected = {{At(4, 2), At(4, 4)}, {At(4, 6), At(4, 7)}};
  EXPECT_EQ(ranges, expected) << published->dump();
}

TEST_F(LanguageServerTest, ListsTheOrgBlocks) {
  LspSession session;
  session.Initialize(Options());
  Open(session,
       "#define LOCAL 1\n#dynamic 0x800000\n"
       "#org @main\nmsgbox @hi MSG_NORMAL\nend\n\n"
       "#org @hi\n= Hi\n"
       "#org 0x100\nend\n");
  session.Request(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri_}}}});
  const auto symbols = session.Response(2);
  ASSERT_TRUE(symbols);
  const json& list = (*symbols)["result"];
  std::vector<std::tuple<std::string, std::string, json, json>> got;
  // The entries are compared as one list, so their order, an extra entry and a missing one count
  // as much as their contents.
  for (const json& symbol : list) {
    // The name and detail convert from json to std::string here; a value of another type would
    // throw and fail the test.
    got.emplace_back(symbol["name"], symbol["detail"], symbol["range"]["start"],
                     symbol["range"]["end"]);
  }
  // A block ends at its last written line, not at the blank lines after it; it
  // carries the kind of the label that names it.
  const std::vector<std::tuple<std::string, std::string, json, json>> expected = {
      {"LOCAL", "1", At(0, 8), At(0, 13)},
      {"@main", "script", At(2, 0), At(4, 3)},
      {"@hi", "string", At(6, 0), At(7, 4)},
      {"0x100", "#org", At(8, 0), At(9, 3)},
  };
  EXPECT_EQ(got, expected) << symbols->dump();
}

TEST_F(LanguageServerTest, GoesToDefinitionsAndNamesThemOnHover) {
  LspSession session;
  session.Initialize(Options());
  // Line 3: "msgbox @hi MSG_NORMAL"; line 4: "setflag FLAG_SEEN".
  Open(session,
       "#include flags.ivh\n#dynamic 0x800000\n#org @main\nmsgbox @hi MSG_NORMAL\n"
       "setflag FLAG_SEEN\nend\n\n#org @hi\n= Hi\n");
  const std::string std_uri = "file://" + (dir_ / "std.ivh").string();
  const std::string flags_uri = "file://" + (dir_ / "flags.ivh").string();
  // Builds the expected location on a single line. A definition that is a whole file, such as an
  // included header, is given as the empty range at 0, 0.
  auto location = [](const std::string& uri, int line, int start, int end) {
    return json{{"uri", uri}, {"range", {{"start", At(line, start)}, {"end", At(line, end)}}}};
  };
  struct Case {
    int line;
    int character;
    json definition;
    json hover;  // the start of its text, or null
  };
  const Case cases[] = {
      {3, 9, location(uri_, 7, 5, 8), "@hi: string label (line 8)"},
      {3, 15, location(std_uri, 0, 8, 18), "MSG_NORMAL = 6 (std.ivh, line 1)"},
      {4, 17, location(flags_uri, 0, 8, 17), "FLAG_SEEN = 0x200 (flags.ivh, line 1)"},
      {0, 12, location(flags_uri, 0, 0, 0), nullptr},  // the header an #include names
      {0, 3, nullptr, "#include"},                     // the directive itself: its parameters
      {6, 0, nullptr, nullptr},                        // an empty line
  };
  // Raised before each request, so the first is 11 and no id comes twice. A reused id could let
  // Response take an answer meant for another question.
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
    session.Request(++id, "textDocument/definition", Place(c.line, c.character));
    auto reply = session.Response(id);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["result"], c.definition);
    session.Request(++id, "textDocument/hover", Place(c.line, c.character));
    reply = session.Response(id);
    ASSERT_TRUE(reply);
    const json& hover = (*reply)["result"];
    // A null in the table means that the server must answer null, not an empty text. For the other
    // cases the start of the text is enough, so what follows it may grow.
    if (c.hover.is_null()) {
      EXPECT_TRUE(hover.is_null()) << hover.dump();
    } else {
      ASSERT_FALSE(hover.is_null());
      EXPECT_TRUE(
          hover["contents"]["value"].get<std::string>().starts_with(c.hover.get<std::string>()))
          << hover.dump();
    }
  }

  // After a parameter's "@", the script's labels are offered.
  session.Request(++id, "textDocument/completion", Place(3, 8));
  const auto completion = session.Response(id);
  ASSERT_TRUE(completion);
  std::vector<std::string> labels;
  for (const json& item : (*completion)["result"]["items"]) labels.push_back(item["label"]);
  // The labels come in alphabetical order, although @main is written first, and constants such as
  // MSG_NORMAL are absent.
  EXPECT_EQ(labels, (std::vector<std::string>{"@hi", "@main"}));
}

TEST_F(LanguageServerTest, WaitsForInitializeAndFaultsAnExitWithoutShutdown) {
  LspSession session;
  // Sent before initialize. The server must refuse it with an error that keeps the id 7 and must
  // stay ready, since the initialize after it has to work.
  session.Request(7, "textDocument/hover", Place(0, 0));
  const auto early = session.Response(7);
  ASSERT_TRUE(early);
  EXPECT_EQ((*early)["error"]["code"], -32002);
  session.Initialize(Options());
  session.Notify("exit", nullptr);
  // Compare the 0 after a proper shutdown: the code tells the client whether the end was orderly.
  EXPECT_EQ(session.ExitCode(), 1);
}

// Whatever arrives, the server answers as JSON-RPC says and then goes on serving.
// Copying a value recurses, so a message nested past any the protocol has is
// refused while it is parsed; a request still gets its answer with its id.
TEST_F(LanguageServerTest, BadInputGetsAnErrorAndTheServerLivesOn) {
  const std::string huge_header = "X-Padding: " + std::string(100000, 'a') + "\r\n";
  // One message as raw bytes, so a case can break the framing as well as the JSON, with the answer
  // it must get.
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<int> error;  // nullopt: no answer at all
    // Stays null where the server could not read an id. The text that is not UTF-8 and the arrays
    // never closed both contain "id":5, but neither parses, so their errors carry null.
    json id = nullptr;         // of the error
  };
  // A notification gets silence even when it is unknown or names a closed document. The didOpen
  // nested 60,000 deep is the exception: it is refused as a message, before it counts as a
  // notification, so it gets an error with a null id.
  const std::vector<Case> cases = {
      {"not JSON", LspSession::Frame("{oops"), -32700},
      {"not UTF-8", LspSession::Frame("{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"x\xff\"}"),
       -32700},
      {"no Content-Length", "Content-Type: application/json\r\n\r\n{}", -32700},
      {"Content-Length not a number", "Content-Length: twelve\r\n\r\n", -32700},
      {"a header line without end", huge_header + "Content-Length: 2\r\n\r\n{}", -32700},
      {"not an object", LspSession::Frame("[1,2]"), -32600},
      {"an id that is an object", LspSession::Frame(R"({"jsonrpc":"2.0","id":{},"method":"x"})"),
       -32600},
      {"unknown request", LspSession::Frame(R"({"jsonrpc":"2.0","id":5,"method":"no/such"})"),
       -32601, 5},
      {"unknown notification", LspSession::Frame(R"({"jsonrpc":"2.0","method":"no/such"})"),
       std::nullopt},
      {"hover without a position",
       LspSession::Frame(R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover",)"
                         R"("params":{"textDocument":{"uri":"file:///a.ivc"}}})"),
       -32602, 5},
      {"a negative line",
       LspSession::Frame(R"({"jsonrpc":"2.0","id":5,"method":"textDocument/definition",)"
                         R"("params":{"textDocument":{"uri":"file:///a.ivc"},)"
                         R"("position":{"line":-1,"character":0}}})"),
       -32602, 5},
      {"a change to a closed document",
       LspSession::Frame(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{)"
                         R"("textDocument":{"uri":"file:///none.ivc","version":2},)"
                         R"("contentChanges":[{"text":"end"}]}})"),
       std::nullopt},
      {"a hover whose params are 150,000 arrays deep",
       LspSession::Frame(R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":)" +
                         Nested(150000, "[", "]") + "}"),
       -32600, 5},
      {"a didOpen of 60,000 nested objects",
       LspSession::Frame(
           R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)" +
           Nested(60000, R"({"a":)", "}") + "}}"),
       -32600},
      {"150,000 arrays never closed",
       LspSession::Frame(R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":)" +
                         std::string(150000, '[')),
       -32700},
  };
  LspSession session;
  session.Initialize(Options());
  Open(session, "#org 0x100\nend\n");
  // The loop below reads with Next(), which skips nothing. Diagnostics left in the pipe would be
  // taken for the first case's answer.
  ASSERT_TRUE(session.Diagnostics());
  // The probes run from 101 upwards, clear of the id 5 in the cases and of the 200 and 201 used
  // after the loop.
  int probe = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(session.SendRaw(c.bytes));
    // Positions outside the text get null, and prove the server still reads.
    session.Request(++probe, "textDocument/hover", Place(99, 0));
    // Replies come in the order of the messages. With an error expected, this is the error and the
    // probe's answer follows; with none, this must already be the probe's answer, which proves
    // that the case was met with silence.
    auto reply = session.Next();
    ASSERT_TRUE(reply);
    if (c.error) {
      EXPECT_EQ((*reply)["error"]["code"], *c.error) << reply->dump();
      EXPECT_EQ((*reply)["id"], c.id) << reply->dump();
      reply = session.Next();
      ASSERT_TRUE(reply);
    }
    EXPECT_EQ((*reply)["id"], probe) << reply->dump();
    EXPECT_TRUE((*reply)["result"].is_null()) << reply->dump();
  }
  // A character past the end of its line is outside the text too.
  session.Request(200, "textDocument/hover", Place(1, 4));
  const auto past = session.Response(200);
  ASSERT_TRUE(past);
  EXPECT_TRUE((*past)["result"].is_null()) << past->dump();
  // Nesting as deep as real clients send still passes.
  session.Request(201, "initialize",
                  {{"initializationOptions", json::parse(Nested(40, R"({"a":)", "}"))}});
  const auto repeated = session.Response(201);
  ASSERT_TRUE(repeated);
  EXPECT_EQ((*repeated)["error"]["message"], "initialize was already sent") << repeated->dump();
}

// A length no client could send is refused at once, without waiting for (or
// holding) its bytes. Where the next message starts is then unknown, so the
// server says so and ends, even while the client keeps writing.
TEST_F(LanguageServerTest, RefusesAnOversizedMessageAndEndsCleanly) {
  const std::string errors = (dir_ / "errors.txt").string();
  // The server's standard error goes to a file, since what it says there on ending is part of the
  // test.
  LspSession session({}, errors);
  session.Initialize(Options());
  // The number is larger than 64 bits can hold, so it must be refused as a length without
  // overflowing into a small one that looks valid.
  ASSERT_TRUE(session.SendRaw("Content-Length: 99999999999999999999999\r\n\r\n{}"));
  // The server may be gone already. Request ignores a failed write and the session ignores
  // SIGPIPE, so the test goes on either way.
  session.Request(2, "shutdown", nullptr);
  const auto refused = session.Next();
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["error"]["code"], -32700);
  EXPECT_TRUE((*refused)["id"].is_null());
  EXPECT_EQ(session.ExitCode(), 1);
  // With the process ended, the pipe is at its end and Next() returns at once instead of using up
  // its time limit.
  EXPECT_FALSE(session.Next());  // the shutdown was never read
  // Read after the exit code is known, so the server has finished writing to it.
  std::ifstream file(errors);
  const std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("cannot be skipped"), std::string::npos) << said;
  EXPECT_NE(said.find("stopping"), std::string::npos) << said;
}

TEST(LanguageServerCommand, RefusesAnUnknownGame) {
  // A wrong argument ends with 2, apart from the 1 of a server that started and was not shut down.
  // Standard output must stay empty because it belongs to the protocol; the complaint goes to
  // standard error.
  const ProgramResult unknown = RunProgram(KORVEX_CLI, {"lsp", "--game", "XYZ"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("--game takes AXV, AXP, BPR, BPG or BPE"), std::string::npos)
      << unknown.err;
  EXPECT_NE(unknown.err.find("Usage: korvex-cli lsp"), std::string::npos) << unknown.err;
  // Any case is a game; the server then ends with its empty input.
  EXPECT_EQ(RunProgram(KORVEX_CLI, {"lsp", "--game", "bpe"}).exit_code, 1);

  // The same game given by the client fails initialize, which may be sent
  // again with a game that exists.
  LspSession session;
  session.Request(1, "initialize", {{"initializationOptions", {{"game", "XYZ"}}}});
  const auto refused = session.Response(1);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["error"]["code"], -32602) << refused->dump();
  EXPECT_EQ((*refused)["error"]["message"],
            "initializationOptions.game takes AXV, AXP, BPR, BPG or BPE")
      << refused->dump();
  // The refused attempt must not count as initialized, or this one would get "initialize was
  // already sent". It gives the game in lower case, which the option takes as the command line
  // does.
  session.Request(2, "initialize", {{"initializationOptions", {{"game", "bpr"}}}});
  const auto accepted = session.Response(2);
  ASSERT_TRUE(accepted);
  EXPECT_TRUE((*accepted)["result"].contains("capabilities")) << accepted->dump();
}

}  // namespace
}  // namespace korvex::testing
