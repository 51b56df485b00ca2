// Running a step of a test as an ordinary user. CI runs as root, whom file
// permissions do not stop, so a test about permissions does that part in a
// child process that has given up root (as the nobody user).
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace testing {

inline constexpr uid_t plainUser = 65534;

// Hands dir and everything in it to the ordinary user, when running as root.
inline void givePlainUser(const std::filesystem::path& dir) {
  if (::geteuid() != 0) return;
  if (::chown(dir.c_str(), plainUser, plainUser) != 0) return;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (::lchown(e.path().c_str(), plainUser, plainUser) != 0) return;
  }
}

// Runs step in a child process, as the ordinary user when running as root;
// true when step returned true.
inline bool asPlainUser(const std::function<bool()>& step) {
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(plainUser) != 0 || ::setuid(plainUser) != 0)) {
      ::_exit(3);
    }
    ::_exit(step() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing
