#include "core/rom_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace korvex::rom_file {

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

namespace {

// pwrite or pread until every byte is through.
template <typename Byte, typename Transfer>
bool TransferAll(int fd, Byte* bytes, std::size_t count, off_t at, Transfer transfer) {
  while (count > 0) {
    const ssize_t n = transfer(fd, bytes, count, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count, off_t at) {
  return TransferAll(fd, bytes, count, at, ::pwrite);
}

bool ReadAll(int fd, std::uint8_t* bytes, std::size_t count, off_t at) {
  return TransferAll(fd, bytes, count, at, ::pread);
}

bool SyncFolderOf(const std::string& path) {
  Fd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Some file systems refuse to sync a folder; what was done there stands either way.
  if (folder.Ok()) ::fsync(folder.Get());
  return folder.Ok();
}

namespace {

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

// --- Reading past a file cut short -------------------------------------------
//
// Touching a mapped page that lies past the end of its file raises SIGBUS. The
// handler looks the address up among the live mappings and, when it is one of
// ours, puts a private page of zeros in its place and notes the cut; the read
// then goes on. Anything else goes to the handler that was there before.

constexpr int kGuardSlots = 64;
enum GuardState : int { kFree, kClaimed, kLive };

struct GuardSlot {
  std::atomic<int> state{kFree};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
};

GuardSlot g_guards[kGuardSlots];
struct sigaction g_previous_sigbus {};
std::uintptr_t g_page_size = 4096;

void ForwardSigbus(int signal, siginfo_t* info, void* context) {
  const struct sigaction& before = g_previous_sigbus;
  if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
    before.sa_sigaction(signal, info, context);
    return;
  }
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL &&
      before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
    return;
  }
  // The default ends the process, whether the signal came from a fault or was
  // sent: it is raised again, to be taken as soon as this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(SIGBUS, &fallback, nullptr);
  ::raise(signal);
}

void OnSigbus(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardSlot& slot : g_guards) {
    if (slot.state.load(std::memory_order_acquire) != kLive) continue;
    if (at < slot.begin.load(std::memory_order_relaxed) ||
        at >= slot.end.load(std::memory_order_relaxed))
      continue;
    void* page = reinterpret_cast<void*>(at & ~(g_page_size - 1));
    if (::mmap(page, g_page_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
               -1, 0) == MAP_FAILED)
      break;
    slot.cut.store(true, std::memory_order_relaxed);
    return;
  }
  ForwardSigbus(signal, info, context);
}

void InstallSigbusHandler() {
  static const bool installed = [] {
    if (const long page = ::sysconf(_SC_PAGESIZE); page > 0) g_page_size = std::uintptr_t(page);
    struct sigaction ours {};
    ours.sa_sigaction = OnSigbus;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    return ::sigaction(SIGBUS, &ours, &g_previous_sigbus) == 0;
  }();
  (void)installed;
}

// The slot now guarding [data, data + size), or -1 when all are taken (the
// mapping then goes unguarded, as any mapping would).
int Guard(std::uint8_t* data, std::size_t size) {
  InstallSigbusHandler();
  for (int i = 0; i < kGuardSlots; ++i) {
    int expected = kFree;
    if (!g_guards[i].state.compare_exchange_strong(expected, kClaimed)) continue;
    g_guards[i].begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_relaxed);
    g_guards[i].end.store(reinterpret_cast<std::uintptr_t>(data) + size, std::memory_order_relaxed);
    g_guards[i].cut.store(false, std::memory_order_relaxed);
    g_guards[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

}  // namespace

PrivateMapping::PrivateMapping(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
  if (data_) guard_ = Guard(data_, size_);
}

bool PrivateMapping::Cut() const {
  return guard_ >= 0 && g_guards[guard_].cut.load(std::memory_order_relaxed);
}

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
  if (guard_ >= 0) g_guards[guard_].state.store(kFree, std::memory_order_release);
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
  const RemoveUnless cleanup(temp, renamed);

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

  // Makes the rename itself durable.
  SyncFolderOf(target);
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
