#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

// The operating system's side of a ROM file, kept apart so that the image itself
// stays plain C++: a private mapping to read it page by page, and a save that
// replaces the whole file at once.
namespace korvex::rom_file {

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
enum class SaveStep { kCopy, kPatch, kSync, kRename };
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
