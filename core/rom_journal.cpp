#include "core/rom_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/undo_history.h"

namespace korvex::rom_journal {

namespace {

using rom_file::Fd;
using rom_file::SaveStep;

constexpr std::string_view kMagic = "KVXJRNL1";
constexpr std::string_view kSuffix = ".korvex-journal";
constexpr std::string_view kDamagedSuffix = ".damaged";
constexpr std::size_t kChecksumSize = 8;

// FNV-1a: enough to tell a journal cut short or scribbled over from a whole one.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads little-endian fields; every read past the end fails and stays failed.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Ok() const { return ok_; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  std::uint64_t Number(int size) {
    if (!Has(static_cast<std::size_t>(size))) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) value |= std::uint64_t{bytes_[at_ + i]} << (8 * i);
    at_ += static_cast<std::size_t>(size);
    return value;
  }
  std::span<const std::uint8_t> Take(std::uint64_t count) {
    if (!Has(count)) return {};
    const auto taken = bytes_.subspan(at_, static_cast<std::size_t>(count));
    at_ += static_cast<std::size_t>(count);
    return taken;
  }

 private:
  bool Has(std::uint64_t count) {
    if (ok_ && count <= bytes_.size() - at_) return true;
    ok_ = false;
    return false;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

bool Fail(std::string* error, const std::string& text, int number) {
  if (error) *error = text + ": " + std::strerror(number);
  return false;
}

// Puts the old bytes of the first `count` ranges back after a failed write, so
// the ROM is as it was; true when that is certain.
bool RollBack(int rom, const Journal& journal, std::size_t count) {
  for (std::size_t i = 0; i < count && i < journal.ranges.size(); ++i) {
    const ChangedRange& range = journal.ranges[i];
    if (!rom_file::WriteAll(rom, range.old_bytes.data(), range.old_bytes.size(), range.offset))
      return false;
  }
  return ::fdatasync(rom) == 0;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!file.Ok() || ::fstat(file.Get(), &info) != 0) return false;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  return rom_file::ReadAll(file.Get(), bytes.data(), bytes.size(), 0);
}

// Renames a journal that must not be applied out of the way, under a name no
// earlier one took; returns that name, or "" when it could not be moved.
std::string SetAside(const std::string& journal_path) {
  std::string aside = journal_path + std::string(kDamagedSuffix);
  for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n)
    aside = journal_path + std::string(kDamagedSuffix) + "-" + std::to_string(n);
  if (::rename(journal_path.c_str(), aside.c_str()) != 0) return {};
  rom_file::SyncFolderOf(aside);
  return aside;
}

}  // namespace

std::uint64_t Journal::ByteCount() const {
  std::uint64_t count = 0;
  for (const ChangedRange& range : ranges) count += range.new_bytes.size();
  return count;
}

std::vector<std::uint8_t> Encode(const Journal& journal) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  PutNumber(out, journal.file_length, 8);
  PutNumber(out, static_cast<std::uint64_t>(journal.time), 8);
  PutNumber(out, journal.script.size(), 4);
  out.insert(out.end(), journal.script.begin(), journal.script.end());
  PutNumber(out, journal.ranges.size(), 4);
  for (const ChangedRange& range : journal.ranges) {
    PutNumber(out, range.offset, 4);
    PutNumber(out, range.new_bytes.size(), 4);
    out.insert(out.end(), range.old_bytes.begin(), range.old_bytes.end());
    out.insert(out.end(), range.new_bytes.begin(), range.new_bytes.end());
  }
  PutNumber(out, Checksum(out), 8);
  return out;
}

std::optional<Journal> Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMagic.size() + kChecksumSize) return std::nullopt;
  const auto body = bytes.first(bytes.size() - kChecksumSize);
  Reader checksum(bytes.last(kChecksumSize));
  if (checksum.Number(8) != Checksum(body)) return std::nullopt;

  Reader in(body);
  const auto magic = in.Take(kMagic.size());
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin(), kMagic.end())) return std::nullopt;
  Journal journal;
  journal.file_length = in.Number(8);
  journal.time = static_cast<std::int64_t>(in.Number(8));
  const auto script = in.Take(in.Number(4));
  journal.script.assign(script.begin(), script.end());
  const std::uint64_t count = in.Number(4);
  for (std::uint64_t i = 0; in.Ok() && i < count; ++i) {
    ChangedRange range;
    range.offset = static_cast<std::uint32_t>(in.Number(4));
    const std::uint64_t size = in.Number(4);
    const auto old_bytes = in.Take(size);
    const auto new_bytes = in.Take(size);
    if (!in.Ok() || range.offset + size > journal.file_length) return std::nullopt;
    range.old_bytes.assign(old_bytes.begin(), old_bytes.end());
    range.new_bytes.assign(new_bytes.begin(), new_bytes.end());
    journal.ranges.push_back(std::move(range));
  }
  if (!in.Ok() || !in.AtEnd()) return std::nullopt;
  return journal;
}

std::string JournalPath(const std::string& rom_path) {
  std::string real;
  if (!rom_file::RealPath(rom_path, real)) real = rom_path;
  return real + std::string(kSuffix);
}

bool SaveInPlace(const std::string& path, std::span<const rom_file::Range> ranges,
                 const std::uint8_t* bytes, const SaveOptions& options, std::string* error) {
  std::vector<ChangedRange> changes;
  changes.reserve(ranges.size());
  for (const auto& [begin, end] : ranges)
    changes.push_back({begin, {}, std::vector<std::uint8_t>(bytes + begin, bytes + end)});
  return SaveChanges(path, changes, options, error);
}

bool SaveChanges(const std::string& path, const std::vector<ChangedRange>& changes,
                 const SaveOptions& options, std::string* error, Journal* saved) {
  const std::string cannot_open = "Cannot open " + path + " for writing";
  const std::string cannot_write = "Cannot write to " + path;
  auto stopped = [&](SaveStep step) {
    if (!options.hook || options.hook(step)) return false;
    Fail(error, cannot_write, ECANCELED);
    return true;
  };

  std::string target;
  if (!rom_file::RealPath(path, target)) return Fail(error, cannot_open, errno);
  Fd rom(::open(target.c_str(), O_RDWR | O_CLOEXEC));
  struct stat info {};
  if (!rom.Ok() || ::fstat(rom.Get(), &info) != 0) return Fail(error, cannot_open, errno);

  // The old bytes come from the file itself: they are what a rollback or an
  // undo must put back, whatever the caller read earlier.
  Journal journal;
  journal.file_length = static_cast<std::uint64_t>(info.st_size);
  journal.time = static_cast<std::int64_t>(std::time(nullptr));
  journal.script = options.script;
  for (const ChangedRange& change : changes) {
    if (change.new_bytes.empty()) continue;
    if (change.offset + std::uint64_t{change.new_bytes.size()} > journal.file_length)
      return Fail(error, cannot_write, EFBIG);
    ChangedRange range{change.offset, std::vector<std::uint8_t>(change.new_bytes.size()),
                       change.new_bytes};
    if (!rom_file::ReadAll(rom.Get(), range.old_bytes.data(), range.old_bytes.size(), range.offset))
      return Fail(error, cannot_open, errno != 0 ? errno : EIO);
    journal.ranges.push_back(std::move(range));
  }
  if (journal.ranges.empty()) return true;

  const std::string journal_path = target + std::string(kSuffix);
  Fd file(
      ::open(journal_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0666));
  if (!file.Ok()) {
    if (errno == EEXIST) {
      if (error) *error = "Another save of " + path + " is under way (" + journal_path + ").";
      return false;
    }
    return Fail(error, cannot_write, errno);
  }
  bool journal_kept = false;  // from the sync on, only the commit or a rollback removes it
  const rom_file::RemoveUnless cleanup(journal_path, journal_kept);

  const std::vector<std::uint8_t> encoded = Encode(journal);
  if (!rom_file::WriteAll(file.Get(), encoded.data(), encoded.size(), 0))
    return Fail(error, cannot_write, errno != 0 ? errno : ENOSPC);
  if (stopped(SaveStep::kJournalWritten)) {
    journal_kept = true;  // as a crash would leave it
    return false;
  }
  // Two syncs in all, this one and the ROM's: on a journaling file system the
  // file's sync also makes its new name durable.
  if (::fsync(file.Get()) != 0 || !file.Close()) return Fail(error, cannot_write, errno);
  journal_kept = true;
  if (stopped(SaveStep::kJournalSynced)) return false;

  for (std::size_t i = 0; i < journal.ranges.size(); ++i) {
    const ChangedRange& range = journal.ranges[i];
    if (!rom_file::WriteAll(rom.Get(), range.new_bytes.data(), range.new_bytes.size(),
                            range.offset)) {
      const int number = errno != 0 ? errno : EIO;
      // When the rollback is not certain, the journal stays for the next open.
      journal_kept = !RollBack(rom.Get(), journal, i + 1);
      return Fail(error, cannot_write, number);
    }
    if (stopped(SaveStep::kRangeWritten)) return false;
  }
  // The length does not change, so the data alone needs syncing.
  if (::fdatasync(rom.Get()) != 0) {
    const int number = errno;
    journal_kept = !RollBack(rom.Get(), journal, journal.ranges.size());
    return Fail(error, cannot_write, number);
  }
  if (stopped(SaveStep::kRomSynced)) return false;

  // Recorded before the commit, so that no crash loses the entry; a journal
  // finished again after a crash finds it there already. The save stands even
  // when the history cannot take it: the history is a convenience, the ROM is
  // the user's work.
  if (options.record) undo_history::Record(path, journal, nullptr);

  // The commit. Should the deletion itself be lost, the next open applies the
  // journal again, which writes the same bytes.
  if (::unlink(journal_path.c_str()) != 0) return Fail(error, cannot_write, errno);
  if (stopped(SaveStep::kJournalDeleted)) return false;
  if (saved) *saved = std::move(journal);
  return true;
}

std::string Recover(const std::string& path) {
  std::string target;
  if (!rom_file::RealPath(path, target)) return {};
  const std::string journal_path = target + std::string(kSuffix);
  struct stat info {};
  if (::lstat(journal_path.c_str(), &info) != 0) return {};

  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(journal_path, bytes))
    return "The journal of an interrupted save of " + Quoted(path) +
           " cannot be read: " + std::strerror(errno) + ". It was left in place.";
  const std::optional<Journal> journal = Decode(bytes);

  struct stat rom_info {};
  const bool fits = journal && ::stat(target.c_str(), &rom_info) == 0 &&
                    static_cast<std::uint64_t>(rom_info.st_size) == journal->file_length;
  if (!fits) {
    // Cut short or damaged, the journal was never complete, so the save had not
    // yet touched the ROM; one for a file of another length is not this ROM's.
    const std::string why =
        journal ? "was written for a ROM of another length" : "is damaged or incomplete";
    const std::string aside = SetAside(journal_path);
    return "The journal of an interrupted save of " + Quoted(path) + " " + why +
           ", so it was not applied; the ROM was left as it is. " +
           (aside.empty() ? "The journal could not be moved aside: " + journal_path
                          : "The journal was kept as " + aside) +
           ".";
  }

  // Whole and synced, the journal holds the complete save: finishing it is as
  // safe as undoing it, and keeps what the user asked for.
  Fd rom(::open(target.c_str(), O_RDWR | O_CLOEXEC));
  bool written = rom.Ok();
  for (const ChangedRange& range : journal->ranges) {
    written = written && rom_file::WriteAll(rom.Get(), range.new_bytes.data(),
                                            range.new_bytes.size(), range.offset);
  }
  if (!written || ::fdatasync(rom.Get()) != 0)
    return "An interrupted save of " + Quoted(path) +
           " cannot be finished: " + std::strerror(errno) + ". Its journal " + journal_path +
           " was kept; the ROM may hold part of that save until it is opened with write access.";
  undo_history::Record(path, *journal, nullptr);
  ::unlink(journal_path.c_str());
  rom_file::SyncFolderOf(journal_path);
  return "An interrupted save of " + Quoted(path) +
         " was finished from its journal: " + std::to_string(journal->ByteCount()) + " bytes in " +
         std::to_string(journal->ranges.size()) +
         (journal->ranges.size() == 1 ? " range" : " ranges") + " written.";
}

}  // namespace korvex::rom_journal
