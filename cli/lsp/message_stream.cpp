#include "cli/lsp/message_stream.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace korvex::lsp {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view lower_needle) {
  for (std::size_t at = 0; at + lower_needle.size() <= text.size(); ++at) {
    if (EqualsIgnoringCase(text.substr(at, lower_needle.size()), lower_needle)) return at;
  }
  return std::string_view::npos;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads and drops count bytes without holding them; false when the input ends first.
bool Skip(std::istream& in, std::size_t count) {
  constexpr std::size_t kStep = std::size_t{1} << 30;
  while (count > 0) {
    const std::size_t step = std::min(count, kStep);
    in.ignore(static_cast<std::streamsize>(step));
    if (static_cast<std::size_t>(in.gcount()) != step) return false;
    count -= step;
  }
  return true;
}

}  // namespace

bool MessageReader::ReadHeaderLine(std::string& line, bool* too_long) {
  line.clear();
  *too_long = false;
  std::istream::int_type c;
  while ((c = in_.get()) != std::istream::traits_type::eof()) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (line.size() < kMaxHeaderLineBytes) {
      line.push_back(static_cast<char>(c));
    } else {
      *too_long = true;
    }
  }
  return false;
}

ReadOutcome MessageReader::Next() {
  ReadOutcome outcome;
  if (out_of_step_) return outcome;
  if (pending_skip_ > 0) {
    const std::size_t count = pending_skip_;
    pending_skip_ = 0;
    if (!Skip(in_, count)) return outcome;
  }
  std::string line;
  bool too_long = false;
  // Blank lines between messages are tolerated, as some clients send them.
  do {
    if (!ReadHeaderLine(line, &too_long)) return outcome;
  } while (line.empty() && !too_long);

  bool has_length = false;
  bool bad = false;
  std::size_t length = 0;
  for (int count = 1;; ++count) {
    if (count > kMaxHeaderLines) {
      // No blank line in sight: give up on this block and look for the next one.
      outcome.kind = ReadOutcome::Kind::kBadHeader;
      outcome.problem = "too many header lines";
      return outcome;
    }
    if (too_long) {
      bad = true;
      outcome.problem = "a header line is too long";
    } else {
      // The body of a message that could not be framed runs straight into the
      // next header; the header is still found, so the stream gets back in step.
      const std::size_t junk = FindIgnoringCase(line, "content-length:");
      if (junk != std::string::npos && junk > 0) line.erase(0, junk);
      const std::size_t colon = line.find(':');
      const std::string_view name = Trimmed(std::string_view(line).substr(0, colon));
      if (colon == std::string::npos) {
        bad = true;
        outcome.problem = "a header line has no colon";
      } else if (EqualsIgnoringCase(name, "Content-Length")) {
        const std::string_view value = Trimmed(std::string_view(line).substr(colon + 1));
        std::size_t parsed = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), parsed);
        if (value.empty() || error == std::errc::invalid_argument ||
            end != value.data() + value.size()) {
          bad = true;
          outcome.problem = "Content-Length is not a number";
        } else {
          has_length = true;
          // An overflowing number is simply too large.
          length = error == std::errc::result_out_of_range ? std::numeric_limits<std::size_t>::max()
                                                           : parsed;
        }
      }
    }
    if (!ReadHeaderLine(line, &too_long)) return ReadOutcome{};
    if (line.empty() && !too_long) break;
  }

  if (bad || !has_length) {
    outcome.kind = ReadOutcome::Kind::kBadHeader;
    if (!bad) outcome.problem = "the header has no Content-Length";
    return outcome;
  }
  if (length > kMaxSkippedBytes) {
    // Waiting for that many bytes would swallow every message that follows.
    out_of_step_ = true;
    outcome.kind = ReadOutcome::Kind::kOutOfStep;
    outcome.problem = "a Content-Length over " + std::to_string(kMaxSkippedBytes) +
                      " bytes cannot be skipped, so the next message cannot be found";
    return outcome;
  }
  if (length > kMaxMessageBytes) {
    pending_skip_ = length;
    outcome.kind = ReadOutcome::Kind::kTooLarge;
    outcome.problem = "a message of " + std::to_string(length) + " bytes is over the limit of " +
                      std::to_string(kMaxMessageBytes) + " bytes";
    return outcome;
  }
  // Grows with the bytes that really arrive, not with what the header claims.
  constexpr std::size_t kChunk = std::size_t{64} << 10;
  std::string body;
  while (body.size() < length) {
    const std::size_t start = body.size();
    const std::size_t step = std::min(kChunk, length - start);
    body.resize(start + step);
    in_.read(body.data() + start, static_cast<std::streamsize>(step));
    if (static_cast<std::size_t>(in_.gcount()) != step) return ReadOutcome{};
  }
  outcome.kind = ReadOutcome::Kind::kMessage;
  outcome.body = std::move(body);
  return outcome;
}

void WriteMessage(std::ostream& out, std::string_view body) {
  out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  out.flush();
}

}  // namespace korvex::lsp
