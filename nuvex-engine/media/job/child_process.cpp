#include "nuvex-engine/media/job/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "nuvex-base/platform/inherited_fds.hpp"

namespace nuvex::engine::media {

namespace {

constexpr std::size_t kStderrKept = 64 * 1024;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    reset(std::exchange(o.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

std::string system_text(int error) { return std::strerror(error); }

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
  // Everything the child needs is made before the fork: it may only make async-signal-safe calls.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (null.get() < 0) return std::unexpected(ChildFailure{false, system_text(errno)});
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return std::unexpected(ChildFailure{false, system_text(errno)});
  Fd err_read(err_pipe[0]), err_write(err_pipe[1]);
  int exec_pipe[2];
  if (::pipe2(exec_pipe, O_CLOEXEC) != 0) return std::unexpected(ChildFailure{false, system_text(errno)});
  Fd exec_read(exec_pipe[0]), exec_write(exec_pipe[1]);
  const pid_t parent = ::getpid();

  const pid_t pid = ::fork();
  if (pid < 0) return std::unexpected(ChildFailure{false, system_text(errno)});
  if (pid == 0) {
    // The child: its own group, killed when the thread that forked it ends.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(null.get(), STDIN_FILENO);
    ::dup2(null.get(), STDOUT_FILENO);
    ::dup2(capture_stderr ? err_write.get() : null.get(), STDERR_FILENO);
    platform::close_inherited_at_exec();
    ::execvp(args[0], args.data());
    const int error = errno;
    (void)!::write(exec_write.get(), &error, sizeof error);
    ::_exit(127);
  }
  ::setpgid(pid, pid);  // also from here, so the group exists before any kill
  err_write.reset();
  exec_write.reset();

  auto reap = [pid](bool kill_first) {
    if (kill_first) ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  };

  int exec_error = 0;
  ssize_t got;
  do {
    got = ::read(exec_read.get(), &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    reap(false);
    return std::unexpected(ChildFailure{false, system_text(exec_error)});
  }

  Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  std::optional<std::stop_callback<std::function<void()>>> on_stop;
  if (wake.get() >= 0) {
    const int fd = wake.get();
    on_stop.emplace(stop, std::function<void()>([fd] {
                      const std::uint64_t one = 1;
                      (void)!::write(fd, &one, sizeof one);
                    }));
  }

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
      } else if (n == 0 || errno != EINTR) {
        err_open = false;
      }
      continue;
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      // Anything the child left in its group goes with it; the group is still ours until the reap.
      ::kill(-pid, SIGKILL);
      const int status = reap(false);
      // What the child wrote last is still in the pipe.
      if (err_open) ::fcntl(err_read.get(), F_SETFL, O_NONBLOCK);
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
