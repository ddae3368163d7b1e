#include "free_space_search.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <system_error>

namespace gapscan {

std::optional<std::size_t> FindFreeRun(std::span<const std::uint8_t> data, std::uint8_t filler,
                                       std::size_t run_length, std::size_t start) {
  const std::size_t size = data.size();
  if (start >= size) return std::nullopt;
  if (run_length == 0) return start;
  if (run_length > size - start) return std::nullopt;

  // Look at the far end of the candidate window first: when that byte is not
  // filler, no window that covers it can match, so the scan jumps a whole run
  // length ahead. On typical ROM data only one byte in run_length is read.
  const std::uint8_t* bytes = data.data();
  const std::size_t last_start = size - run_length;
  std::size_t begin = start;
  std::size_t verified = start;  // bytes [begin, verified) are known to be filler
  while (begin <= last_start) {
    const std::size_t end = begin + run_length - 1;
    if (bytes[end] != filler) {
      begin = end + 1;
      verified = begin;
      continue;
    }
    std::size_t low = end;
    while (low > verified && bytes[low - 1] == filler) --low;
    if (low == verified) return begin;
    // bytes[low - 1] breaks the run; [low, end] is filler and need not be read again.
    begin = low;
    verified = end + 1;
  }
  return std::nullopt;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

ReadError ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ReadError::kNotFound;
    case EACCES:
    case EPERM:
      return ReadError::kNoPermission;
    case EISDIR:
      return ReadError::kNotAFile;
    case ENOMEM:
      return ReadError::kTooLarge;
    default:
      return ReadError::kFailed;
  }
}

ReadResult Failure(ReadError error, std::string message) {
  return ReadResult{error, std::move(message)};
}

ReadResult FailureFromErrno(int error) {
  return Failure(ErrorFromErrno(error), std::generic_category().message(error));
}

// Opens for reading only. Anything but a plain file (a folder, a device, a pipe
// that would never end) is refused before it is opened.
FileHandle OpenForReading(const std::filesystem::path& path, ReadResult& failure) {
  std::error_code status_error;
  const auto status = std::filesystem::status(path, status_error);
  if (status_error) {
    failure = Failure(ErrorFromErrno(status_error.value()), status_error.message());
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(status)) {
    failure = FailureFromErrno(EISDIR);
    return nullptr;
  }
#ifdef _WIN32
  FileHandle file(_wfopen(path.c_str(), L"rb"));
#else
  FileHandle file(std::fopen(path.c_str(), "rb"));
#endif
  if (!file) failure = FailureFromErrno(errno);
  return file;
}

ReadResult ReadOpenFile(std::FILE* file, std::size_t count, std::vector<std::uint8_t>& buffer) {
  try {
    buffer.resize(count);
  } catch (const std::exception&) {  // bad_alloc, or length_error beyond what a vector holds
    buffer.clear();
    buffer.shrink_to_fit();
    return FailureFromErrno(ENOMEM);
  }
  errno = 0;
  const std::size_t read = std::fread(buffer.data(), 1, count, file);
  const bool failed = std::ferror(file) != 0;
  const int error = errno != 0 ? errno : EIO;
  buffer.resize(read);
  if (failed) return FailureFromErrno(error);
  return {};
}

}  // namespace

ReadResult ReadFileBytes(const std::filesystem::path& path, std::uint64_t offset, std::size_t count,
                         std::vector<std::uint8_t>& buffer) {
  buffer.clear();
  ReadResult failure;
  FileHandle file = OpenForReading(path, failure);
  if (!file) return failure;

  // Size taken from the open handle, so a file replaced meanwhile is measured as read.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return FailureFromErrno(errno);
  const long end = std::ftell(file.get());
  if (end < 0) return FailureFromErrno(errno);
  const auto length = static_cast<std::uint64_t>(end);
  if (offset >= length) return {};
  if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) {
    return FailureFromErrno(errno);
  }
  return ReadOpenFile(file.get(),
                      static_cast<std::size_t>(std::min<std::uint64_t>(count, length - offset)),
                      buffer);
}

ReadResult ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& buffer) {
  return ReadFileBytes(path, 0, std::numeric_limits<std::size_t>::max(), buffer);
}

FileSearchResult SearchFile(const std::filesystem::path& path, std::uint8_t filler,
                            std::size_t run_length, std::size_t start,
                            std::vector<std::uint8_t>& buffer) {
  FileSearchResult result;
  static_cast<ReadResult&>(result) = ReadWholeFile(path, buffer);
  if (result.error == ReadError::kNone) {
    result.offset = FindFreeRun(buffer, filler, run_length, start);
  }
  return result;
}

}  // namespace gapscan
