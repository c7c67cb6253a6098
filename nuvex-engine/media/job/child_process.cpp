#include "nuvex-engine/media/job/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "nuvex-base/platform/process/spawn.hpp"
#include "nuvex-base/platform/process/wait_descriptors.hpp"

namespace nuvex::engine::media {

namespace {

constexpr std::size_t kStderrKept = 64 * 1024;

using platform::Fd;

void keep_tail(std::string& kept, const char* data, std::size_t n) {
  kept.append(data, n);
  if (kept.size() > kStderrKept) kept.erase(0, kept.size() - kStderrKept);
}

}  // namespace

std::string exit_status_text(const ChildEnd& end) {
  return (end.signaled ? "signal: " : "exit code: ") + std::to_string(end.code);
}

std::expected<ChildEnd, ChildFailure> run_child(const std::vector<std::string>& argv, bool capture_stderr,
                                                std::stop_token stop) {
  if (argv.empty()) return std::unexpected(ChildFailure{false, "no program"});
  platform::ProcessSpec process{argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end())};
  process.search_path = true;
  process.dies_with_spawner = true;
  auto spawned = platform::spawn(process, capture_stderr ? platform::Streams::error_captured : platform::Streams::null);
  if (!spawned) return std::unexpected(ChildFailure{false, std::strerror(spawned.error().error)});
  const pid_t pid = spawned->pid;
  Fd err_read = std::move(spawned->err);

  auto reap = [pid](bool kill_first) {
    if (kill_first) ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  };

  const platform::StopWake wake(stop);
  const Fd exited = platform::open_pidfd(pid);

  ChildEnd end;
  bool err_open = capture_stderr;
  if (!capture_stderr) err_read.reset();
  while (true) {
    if (stop.stop_requested()) {
      reap(true);
      return std::unexpected(ChildFailure{true, {}});
    }
    pollfd fds[3] = {{wake.get(), POLLIN, 0}, {exited.get(), POLLIN, 0}, {err_open ? err_read.get() : -1, POLLIN, 0}};
    // Without a process descriptor the wait falls back to looking every 50 ms.
    const int timeout = exited.get() >= 0 ? -1 : 50;
    const int ready = ::poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) break;
    if (err_open && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[4096];
      const ssize_t n = ::read(err_read.get(), buffer, sizeof buffer);
      if (n > 0) {
        keep_tail(end.stderr, buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        err_open = false;
      }
      continue;
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      // Anything the child left in its group goes with it; the group is still ours until the reap.
      ::kill(-pid, SIGKILL);
      const int status = reap(false);
      // What the child wrote last is still in the pipe (its read end does not block).
      while (err_open) {
        char buffer[4096];
        const ssize_t n = ::read(err_read.get(), buffer, sizeof buffer);
        if (n <= 0) break;
        keep_tail(end.stderr, buffer, static_cast<std::size_t>(n));
      }
      end.signaled = WIFSIGNALED(status);
      end.code = end.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
      return end;
    }
  }
  const int status = reap(true);
  end.signaled = WIFSIGNALED(status);
  end.code = end.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
  return end;
}

}  // namespace nuvex::engine::media
