/*
 * Runs a function in a forked process and lets the parent wait for its end with a time bound. The
 * constructor opens a pidfd, which becomes readable when the child ends; wait() polls it, then
 * reaps the child and keeps the status for later calls.
 */
#include "support/forked_child.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace nuvex::native_host::host::testing {

ForkedChild::ForkedChild(const std::function<int()>& body) {
  std::fflush(nullptr);  // so the child does not carry the parent's buffered output
  pid_ = ::fork();
  if (pid_ == 0) ::_exit(body());
  if (pid_ > 0) pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ForkedChild::~ForkedChild() {
  // A stored status means the child is already reaped and its pid may belong to another process,
  // so it must not be signalled.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (pidfd_ >= 0) ::close(pidfd_);
}

std::optional<int> ForkedChild::wait(std::chrono::milliseconds bound) {
  if (status_ || pid_ <= 0) return status_;
  if (pidfd_ >= 0 && !wait_readable(pidfd_, bound)) return std::nullopt;
  int status = 0;
  pid_t r;
  do {
    // After the poll the child has ended, so this does not block; without a pidfd WNOHANG keeps it
    // from blocking.
    r = ::waitpid(pid_, &status, pidfd_ >= 0 ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return std::nullopt;
  // A child killed by SIGKILL (9) gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

bool wait_readable(int fd, std::chrono::milliseconds bound) {
  pollfd p{fd, POLLIN, 0};
  // Fixed once, so interrupted polls cannot stretch the bound.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int r = ::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0)));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace nuvex::native_host::host::testing
