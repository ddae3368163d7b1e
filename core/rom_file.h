#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

// The operating system's side of a ROM file, kept apart so that the image itself
// stays plain C++: a private mapping to read it page by page, a save that
// replaces the whole file at once, and the file helpers the journal shares.
namespace korvex::rom_file {

// Closes on every exit path.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  bool Ok() const { return fd_ >= 0; }
  // close() can be where a delayed write error shows, so a save asks it.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Removes the file at path when it goes out of scope, unless `keep` is true by then.
class RemoveUnless {
 public:
  RemoveUnless(const std::string& path, const bool& keep) : path_(path), keep_(keep) {}
  ~RemoveUnless() {
    if (!keep_) ::unlink(path_.c_str());
  }
  RemoveUnless(const RemoveUnless&) = delete;
  RemoveUnless& operator=(const RemoveUnless&) = delete;

 private:
  const std::string& path_;
  const bool& keep_;
};

// The file the path names after following links, so a save through a link
// updates the ROM it points to instead of replacing the link.
bool RealPath(const std::string& path, std::string& real);
std::string FolderOf(const std::string& path);
// pwrite / pread of every byte, retried when interrupted; false with errno set.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count, off_t at);
bool ReadAll(int fd, std::uint8_t* bytes, std::size_t count, off_t at);
// Makes a creation, rename or deletion in the folder of path durable.
bool SyncFolderOf(const std::string& path);

// The whole file mapped copy-on-write: a page is read from disk when first
// touched, and writes into the mapping stay in this process.
//
// Should another program cut the file short while it is mapped, a page past
// its new end reads as zeros instead of ending the process with SIGBUS, and
// the mapping says it was cut.
class PrivateMapping {
 public:
  // nullptr with *error_number set when the file cannot be opened or mapped.
  static std::unique_ptr<PrivateMapping> Open(const std::string& path, int* error_number);
  ~PrivateMapping();
  PrivateMapping(const PrivateMapping&) = delete;
  PrivateMapping& operator=(const PrivateMapping&) = delete;

  std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  // A page was read past the end of the file after it got shorter: what was
  // read there is not the file.
  bool Cut() const;

 private:
  PrivateMapping(std::uint8_t* data, std::size_t size);
  std::uint8_t* data_;
  std::size_t size_;
  int guard_ = -1;  // the slot the SIGBUS handler knows this mapping by
};

// False when the folder holding path (after links) does not let us create and
// rename files, which a save needs.
bool FolderIsWritable(const std::string& path);

// The steps of a save, in order; a hook sees each one just after it is done.
// A replace: kCopy, kPatch, kSync, kRename. A journaled save in place:
// kJournalWritten, kJournalSynced, kRangeWritten (once per range), kRomSynced,
// kJournalDeleted.
enum class SaveStep {
  kCopy,
  kPatch,
  kSync,
  kRename,
  kJournalWritten,
  kJournalSynced,
  kRangeWritten,
  kRomSynced,
  kJournalDeleted,
};
// Returning false makes the save fail right after that step (tests).
using SaveHook = std::function<bool(SaveStep)>;

using Range = std::pair<std::uint32_t, std::uint32_t>;  // [begin, end)

// Writes a copy of the file at path beside it with bytes[begin, end) of every
// range put in, syncs it and renames it over the file, keeping its mode: the
// file is the old one or the new one at every moment. On failure the file is
// untouched, nothing is left beside it, and *error says why.
bool ReplaceWithPatches(const std::string& path, std::span<const Range> ranges,
                        const std::uint8_t* bytes, std::string* error, const SaveHook& hook = {});

// The same replace with the copy cut or grown to new_length bytes, grown bytes
// taking the fill value (the resize step counts as SaveStep::kPatch). On failure
// *error_number holds the errno, when given.
bool ReplaceResized(const std::string& path, std::uint64_t new_length, std::uint8_t fill,
                    std::string* error, int* error_number = nullptr, const SaveHook& hook = {});

}  // namespace korvex::rom_file
