#pragma once

// The search behind Gapscan: where in a ROM does a run of one filler byte
// start that is long enough for new data. Standard library only, so the same
// code serves the window, the tests and the benchmark.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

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
  kNotAFile,  // a folder, a device or a pipe
  kTooLarge,  // more than the memory on hand
  kFailed,    // any other failure of the system
};

struct ReadResult {
  ReadError error = ReadError::kNone;
  std::string system_message;  // the system's own words for a failure, empty otherwise
};

// The reads below open the file for reading only and close it before they
// return. They fill `buffer`, which is resized to what was read; its memory is
// reused from the read before, so that searching the same ROM again and again
// does not map fresh memory every time.

// Reads the whole file.
ReadResult ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& buffer);

// Reads `count` bytes at `offset`; fewer come back when the file is shorter.
ReadResult ReadFileBytes(const std::filesystem::path& path, std::uint64_t offset, std::size_t count,
                         std::vector<std::uint8_t>& buffer);

struct FileSearchResult : ReadResult {
  std::optional<std::size_t> offset;  // empty: no run found
};

// One Search or Find next: reads the file afresh into `buffer`, then looks for the run.
FileSearchResult SearchFile(const std::filesystem::path& path, std::uint8_t filler,
                            std::size_t run_length, std::size_t start,
                            std::vector<std::uint8_t>& buffer);

}  // namespace gapscan
