// The language server's pieces without the program: framing, positions, URIs,
// and the server itself driven with strings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/lsp/document_text.h"
#include "cli/lsp/features.h"
#include "cli/lsp/file_uri.h"
#include "cli/lsp/language_server.h"
#include "cli/lsp/message_stream.h"

namespace korvex::lsp {
namespace {

// Checks the parts of the language server in memory, with no child process. Strings go through the
// message reader, the document text with its edits, the file URI functions and the diagnostics
// builder, mostly as tables of input and expected result. The server itself is fed message bodies
// and hands its own to a callback, so a test can decide when more input seems to be waiting and
// see exactly what was sent in between. Positions from the client count UTF-16 units, while the
// script is held as Windows-1252 bytes, one to a column.
std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(LspMessageReader, FramesWhatArrivesAndSkipsWhatCannotBeFramed) {
  using Kind = ReadOutcome::Kind;
  // Input that ends early has an empty or shorter list, because the end itself is not recorded.
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::pair<Kind, std::string>> expected;  // kind and body, up to the end
  };
  // A length one byte over the limit. It is still a number the reader can count off, unlike the
  // 99999999999999999999999 below, so the message after it can be found.
  const std::string too_large =
      "Content-Length: " + std::to_string(kMaxMessageBytes + 1) + "\r\n\r\n";
  // The counts show where the reader gives up. With 3 * kMaxHeaderLines + 4 lines it reports three
  // bad headers, and the four lines left over meet the end of input without a report. Overlong
  // lines count towards the same limit, so kMaxHeaderLines + 1 of them give one report.
  const std::vector<Case> cases = {
      {"two messages",
       "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]",
       {{Kind::kMessage, "{}"}, {Kind::kMessage, "[1]"}}},
      {"other headers, any case, bare LF",
       "content-type: application/vscode-jsonrpc; charset=utf-8\nCONTENT-LENGTH:  4 \n\nnull",
       {{Kind::kMessage, "null"}}},
      {"a body cut short", "Content-Length: 10\r\n\r\n{}", {}},
      {"input ending inside the header", "Content-Length: 2\r\n", {}},
      {"no length, then a message",
       "X: 1\r\n\r\nContent-Length: 1\r\n\r\n1",
       {{Kind::kBadHeader, ""}, {Kind::kMessage, "1"}}},
      {"a negative length", "Content-Length: -1\r\n\r\n", {{Kind::kBadHeader, ""}}},
      // No blank line ever: given up on every kMaxHeaderLines lines.
      {"endless header lines",
       Repeated("X: 1\r\n", 3 * kMaxHeaderLines + 4),
       {{Kind::kBadHeader, ""}, {Kind::kBadHeader, ""}, {Kind::kBadHeader, ""}}},
      {"endless overlong lines",
       Repeated(std::string(kMaxHeaderLineBytes + 1, 'x') + "\n", kMaxHeaderLines + 1),
       {{Kind::kBadHeader, ""}}},
      // Nothing after it can be framed, and nothing is waited for.
      {"a length no client could send",
       "Content-Length: 99999999999999999999999\r\n\r\n{}Content-Length: 2\r\n\r\n{}",
       {{Kind::kOutOfStep, ""}}},
      {"over the limit, dropped whole",
       too_large + std::string(kMaxMessageBytes + 1, ' ') + "Content-Length: 2\r\n\r\n{}",
       {{Kind::kTooLarge, ""}, {Kind::kMessage, "{}"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    MessageReader reader(in);
    std::vector<std::pair<Kind, std::string>> got;
    for (ReadOutcome outcome = reader.Next(); outcome.kind != Kind::kEnd; outcome = reader.Next()) {
      // Whatever is not a message must say why, as the server has nothing else to tell the client.
      if (outcome.kind != Kind::kMessage) {
        EXPECT_FALSE(outcome.problem.empty());
      }
      got.emplace_back(outcome.kind, outcome.body);
      // Stops a reader that does not reach its end, which would otherwise keep this loop running.
      ASSERT_LT(got.size(), 10u);
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(LspDocumentText, MapsUtf16PositionsToColumnsAndBack) {
  // Lines end at CR LF, CR or LF; U+1F600 takes two UTF-16 units and has no
  // Windows-1252 byte; é has one.
  const DocumentText text("ab\r\ncd\re\xF0\x9F\x98\x80\xC3\xA9\n");
  // The line breaks stay as they were written. The emoji becomes a single "?", so the third line
  // has three columns for its four UTF-16 units.
  EXPECT_EQ(text.Script(), "ab\r\ncd\re?\xE9\n");
  // The break at the end opens a fourth, empty line, where a cursor may stand.
  ASSERT_EQ(text.LineCount(), 4);
  EXPECT_EQ(text.Line(2), "e?\xE9");
  EXPECT_EQ(text.Line(3), "");
  // The "?" in the script hides which character stood there, so it is kept here with its place.
  // The column counts script bytes, hence 1, right after the e.
  ASSERT_EQ(text.Unencodable().size(), 1u);
  EXPECT_EQ(text.Unencodable()[0].line, 2);
  EXPECT_EQ(text.Unencodable()[0].column, 1);
  EXPECT_EQ(text.Unencodable()[0].character, U'\U0001F600');

  struct Case {
    int line;
    int utf16;
    std::optional<int> column;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, 2, 2},
      {0, 3, std::nullopt},
      {2, 1, 1},
      {2, 2, 1},  // inside the surrogate pair
      {2, 3, 2},
      {2, 4, 3},
      {2, 5, std::nullopt},
      {3, 0, 0},
      {4, 0, std::nullopt},
      {-1, 0, std::nullopt},
      {0, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text.ColumnAt(c.line, c.utf16), c.column) << c.line << ":" << c.utf16;
  }
  // The way back: the e gives one unit and the emoji two, so column 2 is unit 3. A column past the
  // end gives the line's length, and a line that does not exist gives 0, where ColumnAt would give
  // nothing.
  EXPECT_EQ(text.Utf16At(2, 2), 3);
  EXPECT_EQ(text.Utf16At(2, 99), 4);
  EXPECT_EQ(text.Utf16At(9, 1), 0);
}

// Incremental changes, in the client's UTF-16 positions.
TEST(LspDocumentText, AppliesRangeEditsAsClientsSendThem) {
  const DocumentText text(
      "ab\r\nc\xF0\x9F\x98\x80"
      "d\ne");
  // The two ends of the range, what is put between them, and the Windows-1252 script that must
  // result.
  struct Case {
    const char* name;
    int from_line, from_utf16, to_line, to_utf16;
    const char* inserted;
    std::optional<std::string> script;  // nullopt: refused
  };
  // Ends beyond the text are pulled back to it: 0, 50 becomes the end of "ab", so a range from
  // there to 1, 0 removes just the CR LF. ColumnAt gives nothing for such a place, but an edit has
  // to accept it. A range that runs backwards or has a negative line is refused.
  const Case cases[] = {
      {"insert", 0, 1, 0, 1, "X", "aXb\r\nc?d\ne"},
      {"replace across the break", 0, 1, 1, 1, "Y", "aY?d\ne"},
      {"after the pair", 1, 3, 1, 4, "", "ab\r\nc?\ne"},
      {"the pair itself", 1, 1, 1, 3, "\xC3\xA9",
       "ab\r\nc\xE9"
       "d\ne"},
      {"inside the pair stands before it", 1, 2, 1, 2, "Z", "ab\r\ncZ?d\ne"},
      {"past the line's end", 0, 50, 1, 0, "", "abc?d\ne"},
      {"past the last line", 2, 1, 9, 0, "nd\n", "ab\r\nc?d\nend\n"},
      {"a new line", 2, 0, 2, 0, "x\r\n", "ab\r\nc?d\nx\r\ne"},
      {"backwards", 1, 1, 0, 0, "", std::nullopt},
      {"negative", -1, 0, 0, 0, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Editing leaves text as it is and gives a new document, so the cases do not build on one
    // another.
    const auto edited = text.Edited(c.from_line, c.from_utf16, c.to_line, c.to_utf16, c.inserted);
    ASSERT_EQ(edited.has_value(), c.script.has_value());
    if (!edited) continue;
    // For the line counts compared next, a document made afresh from the script is a fair measure:
    // line breaks are the same bytes in UTF-8 and Windows-1252.
    EXPECT_EQ(edited->Script(), *c.script);
    // The lines and their characters follow the edit too.
    EXPECT_EQ(edited->LineCount(), DocumentText(edited->Script()).LineCount());
  }
  const auto twice = text.Edited(0, 0, 0, 0, "#")->Edited(2, 1, 2, 1, "!");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->Line(2), "e!");
  EXPECT_EQ(twice->Unencodable().at(0).line, 1);
}

// A burst of changes already waiting is checked once, after its last change;
// a request about the document meanwhile is answered from the text checked.
TEST(LspServer, ChangesThatArriveTogetherAreCheckedOnce) {
  using nlohmann::json;
  std::vector<json> sent;
  std::ostringstream log;
  // The callback stores each body the server sends, parsed, so sent holds the messages in their
  // order.
  LanguageServer server(
      {}, [&sent](const std::string& body) { sent.push_back(json::parse(body)); }, log);
  bool waiting = false;
  // The server asks this whenever it wants to know, and the flag is captured by reference, so
  // setting waiting changes the answer for the next Receive.
  server.SetInputWaiting([&waiting] { return waiting; });
  // Gives the versions published since the last call and empties sent, replies included.
  // Diagnostics without a version would show as -1.
  const auto published = [&sent] {
    std::vector<int> versions;
    for (const json& m : sent)
      if (m.value("method", "") == "textDocument/publishDiagnostics")
        versions.push_back(m["params"].value("version", -1));
    sent.clear();
    return versions;
  };
  const std::string uri = "file:///tmp/burst.ivc";
  const auto change = [&uri](int version, const std::string& text) {
    return json{{"jsonrpc", "2.0"},
                {"method", "textDocument/didChange"},
                {"params",
                 {{"textDocument", {{"uri", uri}, {"version", version}}},
                  {"contentChanges", {{{"text", text}}}}}}}
        .dump();
  };
  server.Receive(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  server.Receive(
      json{{"jsonrpc", "2.0"},
           {"method", "textDocument/didOpen"},
           {"params",
            {{"textDocument",
              {{"uri", uri}, {"languageId", "ivrel"}, {"version", 1}, {"text", "end\n"}}}}}}
          .dump());
  EXPECT_EQ(published(), std::vector<int>{1});

  waiting = true;
  // Checked now, this version or the next would be published although newer text is already on its
  // way. Both must be taken in silently.
  server.Receive(change(2, "#org @a\nend\n"));
  server.Receive(change(3, "#org 0x100\nend\n"));
  EXPECT_EQ(published(), std::vector<int>{});
  waiting = false;
  // With nothing more waiting, the check runs on this last text, and versions 2 and 3 are not made
  // up for.
  server.Receive(change(4, "#org 0x100\nmsgbox @nowhere 6\nend\n"));
  EXPECT_EQ(published(), std::vector<int>{4});

  // A request while a check waits: the check comes first.
  waiting = true;
  server.Receive(change(5, "#org 0x100\nend\n"));
  server.Receive(json{{"jsonrpc", "2.0"},
                      {"id", 2},
                      {"method", "textDocument/documentSymbol"},
                      {"params", {{"textDocument", {{"uri", uri}}}}}}
                     .dump());
  // Input still counts as waiting, yet the request forces the check. Version 5 goes out first, so
  // the symbols in the reply belong to a text the client has diagnostics for.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["params"]["version"], 5);
  EXPECT_EQ(sent[1]["id"], 2);
  sent.clear();
  // A closed document's waiting check is dropped.
  server.Receive(change(6, "end\n"));
  server.Receive(json{{"jsonrpc", "2.0"},
                      {"method", "textDocument/didClose"},
                      {"params", {{"textDocument", {{"uri", uri}}}}}}
                     .dump());
  waiting = false;
  // Any message would do here: it gives the server a turn with no input waiting, in which a check
  // left over from version 6 would run.
  server.Receive(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  // The one message is the empty list that clears the closed document's problems. It has no
  // version, which tells it apart from a late check of version 6.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"]["diagnostics"], json::array());
  EXPECT_FALSE(sent[0]["params"].contains("version"));
}

TEST(LspFileUri, DecodesLocalFileUrisAndEncodesPaths) {
  // The scheme's case does not matter, localhost counts as no host, and a fragment is cut off. A
  // "%" without two hex digits stays as it is, but an encoded NUL is refused, as it would end the
  // path early in a C string.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"file:///tmp/a%20b.ivc", "/tmp/a b.ivc"},
      {"FILE://localhost/x/%c3%a9.ivh", "/x/\xC3\xA9.ivh"},
      {"file:///a.ivc#frag", "/a.ivc"},
      {"file:///50%", "/50%"},
      {"file://server/share/a.ivc", std::nullopt},
      {"untitled:Untitled-1", std::nullopt},
      {"file:///a%00b", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(PathFromFileUri(uri), path) << uri;
  const std::string path = "/tmp/a b/\xC3\xA9#1.ivc";
  // The "#" has to be encoded, or reading the URI back would take "#1.ivc" for a fragment. The
  // slashes stay as they are.
  EXPECT_EQ(FileUriFromPath(path), "file:///tmp/a%20b/%C3%A9%231.ivc");
  EXPECT_EQ(PathFromFileUri(FileUriFromPath(path)), path);
}

// A header's problem shows on the #include that reads it, pointing at the header.
TEST(LspDiagnostics, AHeadersProblemShowsOnItsInclude) {
  // Filled in by hand in place of a real check, so neither file has to exist.
  OpenDocument document;
  document.uri = "file:///s/a.ivc";
  document.path = "/s/a.ivc";
  document.text = DocumentText("#org 0x100\n#include \"Flags.ivh\"\nend\n");
  // The problem's line and column count from 1. The #include spells the name "Flags.ivh", so
  // matching it to this path must not depend on case.
  document.check.problems.push_back({.file = "/s/flags.ivh",
                                     .line = 2,
                                     .column = 3,
                                     .length = 4,
                                     .severity = Severity::kWarning,
                                     .code = "E13",
                                     .message = "Bad value."});
  const nlohmann::json params = Diagnostics(document);
  ASSERT_EQ(params["diagnostics"].size(), 1u);
  const nlohmann::json& shown = params["diagnostics"][0];
  EXPECT_EQ(shown["severity"], 2);
  EXPECT_EQ(shown["range"]["start"], nlohmann::json({{"line", 1}, {"character", 0}}));
  // The whole directive is marked: "#include " is 9 characters and the quoted name 11, which makes
  // 20.
  EXPECT_EQ(shown["range"]["end"], nlohmann::json({{"line", 1}, {"character", 20}}));
  EXPECT_EQ(shown["message"], "In flags.ivh, line 2: Bad value.");
  const nlohmann::json& related = shown["relatedInformation"][0]["location"];
  EXPECT_EQ(related["uri"], "file:///s/flags.ivh");
  EXPECT_EQ(related["range"]["start"], nlohmann::json({{"line", 1}, {"character", 2}}));
  EXPECT_EQ(related["range"]["end"], nlohmann::json({{"line", 1}, {"character", 6}}));
}

}  // namespace
}  // namespace korvex::lsp
