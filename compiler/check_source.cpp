/*
 * Relates positions in prepared lines to the source text, so that a check can place its problems
 * where the script was typed. Tokens are found by counting single spaces in the prepared line, and
 * adding the line's start offset turns such a position into one in the raw line. Line and token
 * indexes count from 0 and become 1-based when a column or a Problem is built. A line index out of
 * range gives an empty view or 0 from the accessors.
 */
#include <algorithm>

#include "compiler/check_support.h"
#include "compiler/line_preparation.h"
#include "core/windows1252.h"

namespace korvex::compiler {
namespace {

// Start of token k in line (split at single spaces), or npos.
std::size_t TokenStart(std::string_view line, std::size_t k) {
  // Two spaces in a row enclose an empty token: in "a  b" token 1 starts at 2 and is empty, and
  // token 2 starts at 3.
  std::size_t at = 0;
  for (std::size_t n = 0; n < k; ++n) {
    at = line.find(' ', at);
    if (at == std::string_view::npos) return at;
    ++at;
  }
  return at;
}

}  // namespace

CheckSource::CheckSource(std::string file, std::vector<std::string> raw,
                         std::vector<std::string> prepared, std::vector<std::size_t> starts)
    : file_(std::move(file)),
      raw_(std::move(raw)),
      prepared_(std::move(prepared)),
      starts_(std::move(starts)) {}

std::string_view CheckSource::Raw(std::size_t i) const {
  return i < raw_.size() ? std::string_view(raw_[i]) : std::string_view();
}

std::string_view CheckSource::Prepared(std::size_t i) const {
  return i < prepared_.size() ? std::string_view(prepared_[i]) : std::string_view();
}

std::size_t CheckSource::Start(std::size_t i) const {
  return i < starts_.size() ? starts_[i] : 0;
}

std::string_view CheckSource::Token(std::size_t i, std::size_t k) const {
  std::string_view line = Prepared(i);
  std::size_t start = TokenStart(line, k);
  if (start == std::string_view::npos) return {};
  // For the last token find gives npos, which min cuts back to the line's end.
  std::size_t end = std::min(line.find(' ', start), line.size());
  return line.substr(start, end - start);
}

std::string_view CheckSource::Written(std::size_t i, std::size_t k) const {
  std::string_view token = Token(i, k);
  std::string_view prepared = Prepared(i);
  std::string_view raw = Raw(i);
  std::size_t at = Start(i) + static_cast<std::size_t>(token.data() - prepared.data());
  // When the token would run past the raw line, the prepared spelling stands in for it.
  if (token.empty() || at + token.size() > raw.size()) return token;
  return raw.substr(at, token.size());
}

int CheckSource::ColumnAt(std::size_t i, std::size_t at) const {
  return static_cast<int>(Start(i) + at) + 1;
}

int CheckSource::Column(std::size_t i, std::size_t k) const {
  std::string_view line = Prepared(i);
  std::size_t start = TokenStart(line, k);
  // A missing token is put where a next one would begin, after one more space: for "end" with
  // start 0 that is offset 4, column 5.
  return ColumnAt(i, start == std::string_view::npos ? line.size() + 1 : start);
}

Problem CheckSource::OnSpan(std::size_t i, std::size_t at, std::size_t length, Severity severity,
                            std::string code, std::string_view message) const {
  Problem problem;
  problem.file = file_;
  problem.line = static_cast<int>(i) + 1;
  problem.column = ColumnAt(i, at);
  problem.length = static_cast<int>(std::max<std::size_t>(length, 1));
  problem.severity = severity;
  problem.code = std::move(code);
  problem.message = MessageText(message);
  return problem;
}

Problem CheckSource::OnToken(std::size_t i, std::size_t k, Severity severity, std::string code,
                             std::string_view message) const {
  std::string_view line = Prepared(i);
  std::size_t start = TokenStart(line, k);
  // Marks the character right after the line, so for "end" with start 0 this gives column 4, one
  // less than Column() does.
  if (start == std::string_view::npos)
    return OnSpan(i, line.size(), 1, severity, std::move(code), message);
  std::size_t end = std::min(line.find(' ', start), line.size());
  return OnSpan(i, start, end - start, severity, std::move(code), message);
}

std::string MessageText(std::string_view windows1252) {
  return ToUtf8(DecodeWindows1252(windows1252));
}

std::size_t TokenIndex(std::string_view line, std::string_view token) {
  // A view that begins exactly at the line's end still counts as inside.
  if (token.data() == nullptr || token.data() < line.data() ||
      token.data() > line.data() + line.size())
    return std::string_view::npos;
  std::string_view before = line.substr(0, static_cast<std::size_t>(token.data() - line.data()));
  // Agrees with the split in TokenStart: "b" in "a  b" has two spaces before it and is token 2.
  return static_cast<std::size_t>(std::count(before.begin(), before.end(), ' '));
}

}  // namespace korvex::compiler
