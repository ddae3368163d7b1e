#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

// The language server's wire format: each message is a block of header lines
// ("Content-Length: N", optionally "Content-Type: ..."), a blank line, then N
// bytes of JSON. The reader trusts nothing it is sent: header lines, header
// blocks and bodies all have upper bounds, so a broken or hostile client costs
// a bounded amount of memory and the stream stays in step wherever it can.
namespace korvex::lsp {

inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;
// A refused body up to this length is read and dropped, so the stream stays in
// step; no client sends more in one message, so a longer claim is a broken one.
inline constexpr std::size_t kMaxSkippedBytes = std::size_t{1} << 30;
inline constexpr std::size_t kMaxHeaderLineBytes = 1024;
inline constexpr int kMaxHeaderLines = 32;

struct ReadOutcome {
  enum class Kind {
    kMessage,    // body holds the message's bytes
    kBadHeader,  // a header block without a usable Content-Length; skipped
    kTooLarge,   // a body over kMaxMessageBytes; the next call reads and drops its bytes
    kOutOfStep,  // a body over kMaxSkippedBytes: where the next message starts is
                 // unknown, so nothing more is read
    kEnd,        // the input ended (possibly inside a message)
  };
  Kind kind = Kind::kEnd;
  std::string body;
  std::string problem;  // for kBadHeader, kTooLarge and kOutOfStep: what was wrong, in English
};

class MessageReader {
 public:
  explicit MessageReader(std::istream& in) : in_(in) {}
  ReadOutcome Next();

 private:
  // One header line without its line break; false at the end of the input.
  // *too_long is set when the line was cut at kMaxHeaderLineBytes.
  bool ReadHeaderLine(std::string& line, bool* too_long);
  std::istream& in_;
  // Bytes of a refused message still to be dropped. They are dropped on the next
  // call, so the refusal reaches the client before the reader waits for them.
  std::size_t pending_skip_ = 0;
  bool out_of_step_ = false;
};

// Writes one framed message and flushes, so the client sees it at once.
void WriteMessage(std::ostream& out, std::string_view body);

}  // namespace korvex::lsp
