#pragma once

// Folder permissions do not bind root, and CI may well run as root. This runs a
// body in a child process that drops to the user "nobody" first when we are
// root, so a read-only folder is read-only for it.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace korvex::testing {

constexpr uid_t kNobody = 65534;

// The body's exit status (0 for success); -1 when the child died otherwise.
inline int RunUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace korvex::testing
