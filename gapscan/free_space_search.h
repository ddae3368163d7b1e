#pragma once

// The search behind Gapscan: where in a ROM does a run of one filler byte
// start that is long enough for new data. Standard library only, so the same
// code serves the window, the tests and the benchmark.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace gapscan {

// Lowest offset p >= start at which data[p .. p + run_length - 1] all equal
// filler; any byte offset counts. A run length of 0 matches at start itself,
// as long as start lies inside the data.
std::optional<std::size_t> FindFreeRun(std::span<const std::uint8_t> data, std::uint8_t filler,
                                       std::size_t run_length, std::size_t start);

enum class ReadError {
  kNone,
  kNotFound,  // the file is gone (moved, renamed or deleted)
  kNoPermission,
  kNotAFile,  // a folder or a device
  kTooLarge,  // more than the memory on hand
  kFailed,    // any other failure of the system
};

struct FileContents {
  ReadError error = ReadError::kNone;
  std::string system_message;  // the system's own words for a failure, empty otherwise
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t size = 0;

  std::span<const std::uint8_t> bytes() const { return {buffer.get(), size}; }
};

// Reads the whole file, opened for reading only and closed again before it returns.
FileContents ReadWholeFile(const std::filesystem::path& path);

// Reads `count` bytes at `offset`; fewer come back when the file is shorter.
FileContents ReadFileBytes(const std::filesystem::path& path, std::uint64_t offset,
                           std::size_t count);

struct FileSearchResult {
  ReadError error = ReadError::kNone;
  std::string system_message;
  std::optional<std::size_t> offset;  // empty: no run found
};

// One Search or Find next: reads the file afresh, then looks for the run.
FileSearchResult SearchFile(const std::filesystem::path& path, std::uint8_t filler,
                            std::size_t run_length, std::size_t start);

}  // namespace gapscan
