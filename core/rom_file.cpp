#include "core/rom_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace korvex::rom_file {

namespace {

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

// The file the path names after following links, so a save through a link
// updates the ROM it points to instead of replacing the link by a copy.
bool RealPath(const std::string& path, std::string& real) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return false;
  real = resolved;
  std::free(resolved);
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count, off_t at) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, bytes, count, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

bool CopyByReading(int from, int to, off_t size, off_t done) {
  // Small enough that a save stays within a few pages of memory.
  std::vector<std::uint8_t> buffer(256 * 1024);
  while (done < size) {
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;  // the file got shorter meanwhile
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n), done)) return false;
    done += n;
  }
  return true;
}

// A clone shares the blocks where the file system can (btrfs, XFS); otherwise the
// kernel copies without the bytes passing through this process; failing both, we read.
bool CopyContents(int from, int to, off_t size) {
#if defined(__linux__) && defined(FICLONE)
  if (::ioctl(to, FICLONE, from) == 0) return true;
#endif
  off_t done = 0;
#if defined(__linux__)
  while (done < size) {
    loff_t in = done;
    loff_t out = done;
    const ssize_t n =
        ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(size - done), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                               errno == EOPNOTSUPP || errno == EBADF;
      if (unsupported && done == 0) break;
      return false;
    }
    if (n == 0) return true;  // the file got shorter meanwhile
    done += n;
  }
  if (done >= size) return true;
#endif
  return CopyByReading(from, to, size, done);
}

}  // namespace

std::unique_ptr<PrivateMapping> PrivateMapping::Open(const std::string& path, int* error_number) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!fd.Ok() || ::fstat(fd.Get(), &info) != 0) {
    *error_number = errno;
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // An empty file cannot be mapped, and has nothing to map.
  if (size == 0) return std::unique_ptr<PrivateMapping>(new PrivateMapping(nullptr, 0));
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd.Get(), 0);
  if (data == MAP_FAILED) {
    *error_number = errno;
    return nullptr;
  }
  return std::unique_ptr<PrivateMapping>(
      new PrivateMapping(static_cast<std::uint8_t*>(data), size));
}

PrivateMapping::~PrivateMapping() {
  if (data_) ::munmap(data_, size_);
}

bool FolderIsWritable(const std::string& path) {
  std::string real;
  return RealPath(path, real) && ::access(FolderOf(real).c_str(), W_OK | X_OK) == 0;
}

namespace {

// What a replace does to the copy after copying: returns 0, or an errno.
using Change = std::function<int(int out)>;

// The steps every replace shares: a hidden copy beside the file (of its first
// copy_length bytes), the change, a sync, and a rename over the file.
bool ReplaceCopy(const std::string& path, off_t copy_limit, const Change& change,
                 std::string* error, int* error_number, const SaveHook& hook) {
  auto fail = [&](const char* what, int number) {
    if (error) *error = what + path + ": " + std::strerror(number);
    if (error_number) *error_number = number;
    return false;
  };
  constexpr const char* kCannotOpen = "Cannot open ";
  auto fail_open = [&](int number) {
    if (error) *error = kCannotOpen + path + " for writing: " + std::strerror(number);
    if (error_number) *error_number = number;
    return false;
  };

  std::string target;
  if (!RealPath(path, target)) return fail_open(errno);
  Fd source(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!source.Ok() || ::fstat(source.Get(), &info) != 0) return fail_open(errno);

  // A hidden name in the same folder: rename() replaces only within one file system.
  const std::size_t slash = target.rfind('/');
  std::string temp = FolderOf(target) + "/." + target.substr(slash + 1) + ".XXXXXX";
  Fd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (!out.Ok()) return fail_open(errno);

  bool renamed = false;
  struct RemoveUnlessRenamed {
    const std::string& temp;
    const bool& renamed;
    ~RemoveUnlessRenamed() {
      if (!renamed) ::unlink(temp.c_str());
    }
  } cleanup{temp, renamed};

  constexpr const char* kCannotWrite = "Cannot write to ";
  auto stopped = [&](SaveStep step) { return hook && !hook(step); };
  constexpr int kStoppedByHook = ECANCELED;

  // The new file keeps the old one's owner where we may set it (only root may
  // give a file away), then its mode: a change of owner would clear set-id bits.
  if (::fchown(out.Get(), info.st_uid, info.st_gid) != 0) {
    // Saved under our own ownership, as any editor's save would be.
  }
  if (::fchmod(out.Get(), info.st_mode & 07777) != 0) return fail(kCannotWrite, errno);

  const off_t copied = std::min(info.st_size, copy_limit);
  if (!CopyContents(source.Get(), out.Get(), copied)) return fail(kCannotWrite, errno);
  // A clone brings the whole file; a shorter copy ends where it was asked to.
  if (copied < info.st_size && ::ftruncate(out.Get(), copied) != 0)
    return fail(kCannotWrite, errno);
  if (stopped(SaveStep::kCopy)) return fail(kCannotWrite, kStoppedByHook);

  if (const int number = change(out.Get()); number != 0) return fail(kCannotWrite, number);
  if (stopped(SaveStep::kPatch)) return fail(kCannotWrite, kStoppedByHook);

  if (::fsync(out.Get()) != 0 || !out.Close()) return fail(kCannotWrite, errno);
  if (stopped(SaveStep::kSync)) return fail(kCannotWrite, kStoppedByHook);

  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(kCannotWrite, errno);
  renamed = true;
  if (stopped(SaveStep::kRename)) return fail(kCannotWrite, kStoppedByHook);

  // Makes the rename itself durable. Some file systems refuse to sync a folder;
  // the new file is in place by now either way.
  Fd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Ok()) ::fsync(folder.Get());
  return true;
}

int ErrnoOr(int fallback) {
  return errno != 0 ? errno : fallback;
}

}  // namespace

bool ReplaceWithPatches(const std::string& path, std::span<const Range> ranges,
                        const std::uint8_t* bytes, std::string* error, const SaveHook& hook) {
  const auto patch = [&](int out) {
    errno = 0;
    for (const auto& [begin, end] : ranges) {
      if (!WriteAll(out, bytes + begin, end - begin, begin)) return ErrnoOr(EIO);
    }
    return 0;
  };
  return ReplaceCopy(path, std::numeric_limits<off_t>::max(), patch, error, nullptr, hook);
}

bool ReplaceResized(const std::string& path, std::uint64_t new_length, std::uint8_t fill,
                    std::string* error, int* error_number, const SaveHook& hook) {
  const auto length = static_cast<off_t>(new_length);
  const auto grow = [&](int out) {
    struct stat info {};
    if (::fstat(out, &info) != 0) return ErrnoOr(EIO);
    const off_t from = info.st_size;
    if (from >= length) return 0;
    // The new blocks are taken now, so a full disk fails here and not on a
    // later write into a sparse hole.
    if (fill == 0) {
      const int number = ::posix_fallocate(out, from, length - from);
      if (number != EOPNOTSUPP && number != EINVAL) return number;
      return ::ftruncate(out, length) == 0 ? 0 : ErrnoOr(EIO);
    }
    errno = 0;
    std::vector<std::uint8_t> chunk(256 * 1024, fill);
    for (off_t at = from; at < length;) {
      const auto count =
          static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(chunk.size()), length - at));
      if (!WriteAll(out, chunk.data(), count, at)) return ErrnoOr(ENOSPC);
      at += static_cast<off_t>(count);
    }
    return 0;
  };
  return ReplaceCopy(path, length, grow, error, error_number, hook);
}

}  // namespace korvex::rom_file
