/*
 * Turns update data into decisions, display wording and a shell script, working purely on its
 * arguments and returning new values. ParseUpdateConfig splits a configuration line and rejects it
 * through ParseVersion and IsWebAddress; IsNewerVersion compares with the same ParseVersion. The
 * two download texts pick their unit through CountsInMegabytes and print through FormatAmount.
 * ReplacementScriptText only builds a string, with the plan's paths passed through ShellQuote, so
 * no file moves until that script is run.
 */
#include "core/live_update.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace korvex::live_update {

namespace {

// The result is a view into the caller's text, so it must not outlive it. The casts matter because
// std::isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Only `text` is lowered, so `prefix` must already be in lower case to match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
           return std::tolower(static_cast<unsigned char>(c)) == lower;
         });
}

// The byte offset of the character `index` of UTF-8 text (its size at the end).
std::size_t CharOffset(std::string_view text, std::size_t index) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes have the form 10xxxxxx; skipping them means only the first byte of each
    // character is counted.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == index) return i;
  }
  return text.size();
}

std::size_t CharCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::optional<std::vector<std::uint64_t>> ParseVersion(std::string_view text) {
  text = Trim(text);
  std::vector<std::uint64_t> parts;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first non-digit, so "1a" fails on `end`, and a number too large for
    // 64 bits fails on `error`. "1." leaves an empty last part and is refused too.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) {
      return std::nullopt;
    }
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

bool IsNewerVersion(std::string_view current, std::string_view newest) {
  const auto have = ParseVersion(current);
  const auto offered = ParseVersion(newest);
  if (!have || !offered) return false;
  const std::size_t n = std::max(have->size(), offered->size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t a = i < have->size() ? (*have)[i] : 0;
    const std::uint64_t b = i < offered->size() ? (*offered)[i] : 0;
    // The first differing part decides: 2.0 beats 1.9 without looking at the second part.
    if (a != b) return b > a;
  }
  return false;
}

bool IsWebAddress(std::string_view url) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

std::optional<UpdateConfig> ParseUpdateConfig(std::string_view file_text) {
  const std::string_view line = file_text.substr(0, file_text.find('\n'));
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = line.find('|', start);
    // After the last bar, `bar - start` is still a huge count, which substr cuts to the end of the
    // line. Trim also drops the '\r' of a CRLF line ending.
    fields.push_back(Trim(line.substr(start, bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // Fields after the third are ignored.
  if (fields.size() < 3) return std::nullopt;
  UpdateConfig config{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), {}};
  if (!ParseVersion(config.version) || !IsWebAddress(config.url)) return std::nullopt;
  // The archive's name: the address's last path part, a query or fragment cut off.
  std::string_view path(config.url);
  path = path.substr(0, path.find_first_of("?#"));
  const std::size_t slash = path.rfind('/');
  const std::string_view name = path.substr(slash + 1);
  if (slash <= path.find("//") + 1 || name.empty() || name == "." || name == ".." ||
      name.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  config.archive_name = std::string(name);
  return config;
}

bool CountsInMegabytes(std::int64_t expected) {
  // Whole kilobytes are compared: 1048575 bytes give 1023 and stay in KB, 1048576 give 1024 and
  // switch to MB.
  return expected / kKilobyte >= 1024;
}

std::string FormatAmount(double value, int integer_digits) {
  char buffer[64];
  // The width includes the point and two decimals: 1.5 with two integer digits is padded to five
  // characters, "01.50". Larger values simply grow wider.
  std::snprintf(buffer, sizeof buffer, "%0*.2f", integer_digits + 3, value);
  return buffer;
}

std::string DownloadProgressText(std::int64_t read, std::int64_t expected,
                                 const ProgressTexts& texts) {
  // Taking the larger value lets `read` choose the unit when `expected` is negative, and keeps
  // both numbers in one unit.
  const bool mb = CountsInMegabytes(std::max(expected, read));
  const double unit = mb ? kMegabyte : kKilobyte;
  const int digits = mb ? 2 : 1;
  const std::string done = FormatAmount(static_cast<double>(read) / unit, digits);
  if (expected < 0) return done + (mb ? texts.mb_downloaded : texts.kb_downloaded);
  return done + (mb ? texts.mb_of : texts.kb_of) +
         FormatAmount(static_cast<double>(expected) / unit, digits) +
         (mb ? texts.mb_downloaded : texts.kb_downloaded);
}

std::string DownloadCompleteText(std::int64_t size, const ProgressTexts& texts) {
  const bool mb = CountsInMegabytes(size);
  return texts.download_of +
         FormatAmount(static_cast<double>(size) / (mb ? kMegabyte : kKilobyte), mb ? 2 : 1) +
         (mb ? texts.mb_complete : texts.kb_complete);
}

std::string ShortenDestination(std::string_view path) {
  constexpr std::size_t kLongest = 70, kHead = 10, kTail = 47;
  const std::size_t count = CharCount(path);
  if (count <= kLongest) return std::string(path);
  // A path of 71 characters becomes 10 + 3 + 47 = 60. CharOffset keeps both cuts on character
  // boundaries, and `count - kTail` cannot underflow since count exceeds 70 here.
  return std::string(path.substr(0, CharOffset(path, kHead))) + "..." +
         std::string(path.substr(CharOffset(path, count - kTail)));
}

std::string ReplacementScriptName(int hour, int minute, int second, char letter) {
  return std::string(kScriptPrefix) + std::to_string(hour) + std::to_string(minute) +
         std::to_string(second) + letter + std::string(kScriptSuffix);
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the word is closed, an escaped quote added
      // and the word reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string ReplacementScriptText(const ReplacementPlan& plan) {
  const std::string program = plan.program_folder + "/";
  const std::string staged = plan.executable + std::string(kNewSuffix);
  std::string s = "#!/bin/sh\n";
  s += "# Puts the downloaded version of Korvex in place once the running one has ended.\n";
  // `kill -0` sends no signal; it only tests whether the process can be signalled, here once a
  // second.
  s += "while kill -0 " + std::to_string(plan.pid) + " 2>/dev/null; do sleep 1; done\n";
  s += "cd " + ShellQuote(plan.program_folder) + " || exit 1\n";
  // Every file but the executable first: a new program never starts beside old data.
  bool has_executable = false;
  for (const std::string& file : plan.files) {
    if (file == staged) {
      has_executable = true;
      continue;
    }
    const std::size_t slash = file.rfind('/');
    if (slash != std::string::npos) {
      // mv does not create missing folders, so "data/a.bin" needs "data" made first. The `--`
      // keeps a leading dash from being read as an option.
      s += "mkdir -p -- " + ShellQuote(program + file.substr(0, slash)) + "\n";
    }
    s += "mv -f -- " + ShellQuote(plan.update_folder + "/" + file) + " " +
         ShellQuote(program + file) + "\n";
  }
  const std::string executable = ShellQuote(program + plan.executable);
  if (has_executable) {
    // Into the program folder under its staged name, then one rename over the
    // old program: there is never a moment without a whole executable.
    const std::string beside = ShellQuote(program + staged);
    // This move may cross file systems and become a copy; the last one stays inside one folder.
    // chmod comes between them so the file can already be run when it takes the final name.
    s += "mv -f -- " + ShellQuote(plan.update_folder + "/" + staged) + " " + beside + "\n";
    s += "chmod +x -- " + beside + "\n";
    s += "mv -f -- " + beside + " " + executable + "\n";
  }
  // Detached from the script's input and output and put in the background, so the cleanup below
  // runs without waiting for the program to end.
  s += executable + " </dev/null >/dev/null 2>&1 &\n";
  // The `*` stays outside the quotes, or the shell would not expand it.
  s += "rm -f -- " + ShellQuote(program) + std::string(kScriptPrefix) + "*" +
       std::string(kScriptSuffix) + "\n";
  s += "exit 0\n";
  return s;
}

}  // namespace korvex::live_update
