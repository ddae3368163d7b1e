#include "core/undo_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

namespace korvex::undo_history {

namespace {

namespace fs = std::filesystem;
using rom_file::Fd;
using rom_journal::ChangedRange;
using rom_journal::Journal;

// "KVXHIST1", the count of applied entries, then each entry as its size and
// its journal bytes (which carry their own checksum).
constexpr std::string_view kMagic = "KVXHIST1";
constexpr std::size_t kHeaderSize = 12;

void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t GetNumber(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) |
         static_cast<std::uint32_t>(at[3]) << 24;
}

std::vector<std::uint8_t> Header(std::size_t applied) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  PutNumber(out, applied, 4);
  return out;
}

void PutEntry(std::vector<std::uint8_t>& out, const Journal& entry) {
  const std::vector<std::uint8_t> bytes = rom_journal::Encode(entry);
  PutNumber(out, bytes.size(), 4);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Writes the whole history beside its file and renames it over, so a crash
// leaves the old history or the new one.
bool WriteHistory(const std::string& file, const History& history, std::string* error) {
  std::vector<std::uint8_t> bytes = Header(history.applied);
  for (const Journal& entry : history.entries) PutEntry(bytes, entry);
  const std::string temp = file + ".new";
  {
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out.Ok() || !rom_file::WriteAll(out.Get(), bytes.data(), bytes.size(), 0) ||
        ::fsync(out.Get()) != 0 || !out.Close()) {
      if (error) *error = "Cannot write " + temp + ": " + std::strerror(errno);
      ::unlink(temp.c_str());
      return false;
    }
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    if (error) *error = "Cannot write " + file + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// Writes the count of applied entries, after `entry` (when given) at the end of
// the file: a count beyond the entries read is cut back to them, so no order
// between the two matters. Not synced: a save costs the ROM's two syncs only,
// and a power cut can cost the history its newest entry, never the ROM.
bool SetApplied(const std::string& file, std::size_t applied, const Journal* entry = nullptr) {
  Fd out(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
  struct stat info {};
  if (!out.Ok() || ::fstat(out.Get(), &info) != 0) return false;
  if (entry) {
    std::vector<std::uint8_t> bytes;
    PutEntry(bytes, *entry);
    if (!rom_file::WriteAll(out.Get(), bytes.data(), bytes.size(), info.st_size)) return false;
  }
  const std::vector<std::uint8_t> header = Header(applied);
  return rom_file::WriteAll(out.Get(), header.data(), header.size(), 0);
}

std::uint64_t SizeOf(const History& history) {
  std::uint64_t size = 0;
  for (const Journal& entry : history.entries) size += 2 * entry.ByteCount();
  return size;
}

bool SameSave(const Journal& a, const Journal& b) {
  if (a.time != b.time || a.script != b.script || a.ranges.size() != b.ranges.size()) return false;
  for (std::size_t i = 0; i < a.ranges.size(); ++i) {
    if (a.ranges[i].offset != b.ranges[i].offset || a.ranges[i].new_bytes != b.ranges[i].new_bytes)
      return false;
  }
  return true;
}

std::string Hex(std::uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// The first range of entry that does not hold `expected` (its old or new
// bytes), as "0x1A0-0x1AF", or "" when all do.
std::string FirstChangedRange(const std::string& rom_path, const Journal& entry, bool want_new,
                              std::string* error) {
  Fd rom(::open(rom_path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!rom.Ok() || ::fstat(rom.Get(), &info) != 0) {
    *error = "Cannot open " + rom_path + ": " + std::strerror(errno);
    return {};
  }
  if (static_cast<std::uint64_t>(info.st_size) != entry.file_length)
    return "the whole file (its length is now " + std::to_string(info.st_size) + " bytes, was " +
           std::to_string(entry.file_length) + ")";
  std::vector<std::uint8_t> now;
  for (const ChangedRange& range : entry.ranges) {
    const auto& expected = want_new ? range.new_bytes : range.old_bytes;
    now.resize(expected.size());
    if (!rom_file::ReadAll(rom.Get(), now.data(), now.size(), range.offset) || now != expected)
      return Hex(range.offset) + "-" + Hex(range.offset + expected.size() - 1);
  }
  return {};
}

StepResult Step(const std::string& rom_path, bool undo) {
  StepResult result;
  result.notice = rom_journal::Recover(rom_path);
  History history = Load(rom_path);
  const std::string file = HistoryPath(rom_path);
  if (undo ? history.applied == 0 : history.applied >= history.entries.size()) {
    result.outcome = Outcome::kNothing;
    return result;
  }
  const std::size_t index = undo ? history.applied - 1 : history.applied;
  result.entry = history.entries[index];
  const Journal& entry = result.entry;

  std::string error;
  const std::string changed = FirstChangedRange(rom_path, entry, /*want_new=*/undo, &error);
  if (!error.empty()) {
    result.message = error;
    return result;
  }
  if (!changed.empty()) {
    result.outcome = Outcome::kChanged;
    result.message = "The ROM was changed after that compile at " + changed + ", so it cannot be " +
                     (undo ? "undone" : "redone") + "; nothing was written.";
    return result;
  }

  std::vector<ChangedRange> changes;
  for (const ChangedRange& range : entry.ranges)
    changes.push_back({range.offset, {}, undo ? range.old_bytes : range.new_bytes});
  rom_journal::SaveOptions options;
  options.script = entry.script;
  options.record = false;
  if (!rom_journal::SaveChanges(rom_path, changes, options, &result.message)) return result;
  // The ROM is right by now; a history that cannot note it offers the same
  // step again, which then finds the bytes changed and refuses.
  SetApplied(file, undo ? history.applied - 1 : history.applied + 1);
  result.outcome = Outcome::kDone;
  return result;
}

}  // namespace

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/korvex";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : ".") + "/.local/state/korvex";
}

std::string HistoryPath(const std::string& rom_path) {
  std::string real;
  struct stat info {};
  if (!rom_file::RealPath(rom_path, real) || ::stat(real.c_str(), &info) != 0) return {};
  // The path and the file's identity, hashed into a name a folder can hold.
  const std::string key =
      real + '\0' + std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino);
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : key) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001B3ull;
  }
  char name[24];
  std::snprintf(name, sizeof name, "-%016llx", static_cast<unsigned long long>(hash));
  return StateFolder() + "/" + fs::path(real).filename().string() + name + ".history";
}

History Load(const std::string& rom_path) {
  History history;
  const std::string file = HistoryPath(rom_path);
  Fd in(file.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!in.Ok() || ::fstat(in.Get(), &info) != 0) return history;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  if (!rom_file::ReadAll(in.Get(), bytes.data(), bytes.size(), 0) || bytes.size() < kHeaderSize ||
      !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return history;
  // A damaged entry ends what can be trusted of the file.
  for (std::size_t at = kHeaderSize; at + 4 <= bytes.size();) {
    const std::uint32_t size = GetNumber(bytes.data() + at);
    if (size > bytes.size() - at - 4) break;
    auto entry = rom_journal::Decode(std::span(bytes).subspan(at + 4, size));
    if (!entry) break;
    history.entries.push_back(std::move(*entry));
    at += 4 + size;
  }
  history.applied =
      std::min<std::size_t>(GetNumber(bytes.data() + kMagic.size()), history.entries.size());
  return history;
}

bool Record(const std::string& rom_path, const Journal& save, std::string* error) {
  const std::string file = HistoryPath(rom_path);
  if (file.empty()) {
    if (error) *error = "Cannot find " + rom_path;
    return false;
  }
  std::error_code ec;
  fs::create_directories(StateFolder(), ec);
  History history = Load(rom_path);
  // A journal finished again after a crash lost its deletion is already here.
  if (history.applied > 0 && SameSave(history.entries[history.applied - 1], save)) return true;

  const bool append_only = history.applied == history.entries.size();
  history.entries.resize(history.applied);
  history.entries.push_back(save);
  history.applied = history.entries.size();
  bool dropped = false;
  while (history.entries.size() > 1 &&
         (history.entries.size() > kMaxEntries || SizeOf(history) > kMaxBytes)) {
    history.entries.erase(history.entries.begin());
    dropped = true;
  }
  history.applied = history.entries.size();
  if (!append_only || dropped || !fs::exists(file, ec)) return WriteHistory(file, history, error);

  // The common case adds one entry to the end, whatever the history's size.
  if (SetApplied(file, history.applied, &save)) return true;
  if (error) *error = "Cannot write " + file + ": " + std::strerror(errno);
  return false;
}

StepResult Undo(const std::string& rom_path) {
  return Step(rom_path, /*undo=*/true);
}

StepResult Redo(const std::string& rom_path) {
  return Step(rom_path, /*undo=*/false);
}

std::string FormatTime(std::int64_t time) {
  const auto seconds = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

}  // namespace korvex::undo_history
