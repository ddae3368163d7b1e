#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules of the Live Update wizard that need no network and no window:
// reading the server's configuration line, comparing versions, the progress
// and destination texts, and the shell script that puts a downloaded version
// in place once the running program has ended.
namespace korvex::live_update {

// A version as its dot-separated numbers ("1.1.10" -> 1, 1, 10); nullopt when
// a part is empty or not a plain decimal number.
std::optional<std::vector<std::uint64_t>> ParseVersion(std::string_view text);
// True when `newest` is a later version than `current`, part by part as
// numbers (1.1.10 is later than 1.1.9; a missing part counts as 0). An
// unreadable version is never later.
bool IsNewerVersion(std::string_view current, std::string_view newest);

// The first line of the update configuration file: product|version|URL.
struct UpdateConfig {
  std::string product;
  std::string version;
  std::string url;           // http or https only
  std::string archive_name;  // the URL's last path part, without query
};
// nullopt for a line the wizard cannot act on (fewer than three fields, an
// unreadable version, an address that is not http/https, or one without a
// usable file name); the wizard treats it like a server that answered nothing.
std::optional<UpdateConfig> ParseUpdateConfig(std::string_view file_text);
// True for an absolute http:// or https:// address (scheme in any case).
bool IsWebAddress(std::string_view url);

// The string-table fragments around the numbers of the download progress.
struct ProgressTexts {
  std::string kb_of = " KB of ";
  std::string kb_downloaded = " KB downloaded...";
  std::string mb_of = " MB of ";
  std::string mb_downloaded = " MB downloaded...";
  std::string download_of = "Download of ";
  std::string kb_complete = " KB complete.";
  std::string mb_complete = " MB complete.";
};
inline constexpr std::int64_t kKilobyte = 1024;
inline constexpr std::int64_t kMegabyte = 1024 * 1024;
// Sizes from 1 MB up are counted in MB ("#00.00"), smaller ones in KB ("#0.00").
bool CountsInMegabytes(std::int64_t expected);
// `value` with two decimals and at least `integer_digits` digits before the point.
std::string FormatAmount(double value, int integer_digits);
// "12.50 KB of 100.00 KB downloaded..."; an unknown size (below 0) leaves out
// the "of" part.
std::string DownloadProgressText(std::int64_t read, std::int64_t expected,
                                 const ProgressTexts& texts);
// "Download of 01.50 MB complete."
std::string DownloadCompleteText(std::int64_t size, const ProgressTexts& texts);

// The destination as the wizard shows it: a path over 70 characters keeps its
// first 10 and last 47 with "..." between. Counts characters, not UTF-8 bytes.
std::string ShortenDestination(std::string_view path);

// What the replacement script does, once the program (process `pid`) ended.
struct ReplacementPlan {
  long pid = 0;
  std::string program_folder;  // absolute, no trailing separator
  std::string update_folder;   // absolute, no trailing separator
  std::string executable;      // the program's file name, e.g. "korvex"
  // Paths relative to the update folder, '/'-separated; the executable among
  // them staged as executable + ".new".
  std::vector<std::string> files;
};
inline constexpr std::string_view kScriptPrefix = "DeleteOld_";
inline constexpr std::string_view kScriptSuffix = ".sh";
inline constexpr std::string_view kNewSuffix = ".new";
// "DeleteOld_" + hour, minute, second without leading zeros + `letter` + ".sh".
std::string ReplacementScriptName(int hour, int minute, int second, char letter);
// A POSIX shell script: wait for the program to end, move every file into the
// program folder (the executable last, by an atomic rename of its ".new"
// copy), start the new version, then delete every DeleteOld_*.sh script.
std::string ReplacementScriptText(const ReplacementPlan& plan);
// `text` as one single-quoted shell word; safe for any file name.
std::string ShellQuote(std::string_view text);

}  // namespace korvex::live_update
