#include "nuvex-native-host/host/start_app.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace nuvex::native_host::host {
namespace {

// In the forked children only async-signal-safe calls: report `error` on the pipe and leave.
[[noreturn]] void fail_child(int pipe_fd, int error) {
  (void)!::write(pipe_fd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

std::expected<void, std::string> start_app(const std::filesystem::path& program) {
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0) return std::unexpected("app executable not found");

  std::string path = program.native();
  std::string folder = program.has_parent_path() ? program.parent_path().native() : std::string(".");
  std::string argument(kBackgroundArgument);
  char* argv[] = {path.data(), argument.data(), nullptr};

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(std::string(std::strerror(errno)));

  pid_t middle = ::fork();
  if (middle < 0) {
    int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return std::unexpected(std::string(std::strerror(error)));
  }
  if (middle == 0) {
    ::close(report[0]);
    if (::setsid() < 0) fail_child(report[1], errno);
    pid_t child = ::fork();
    if (child < 0) fail_child(report[1], errno);
    if (child > 0) ::_exit(0);
    // The program starts as from a desktop: no signal blocked, every action the default (the host
    // ignores SIGPIPE for its own writes, and an ignored signal would outlive the exec).
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) {
      if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);
    }
    int null = ::open("/dev/null", O_RDWR);
    if (null < 0) fail_child(report[1], errno);
    for (int fd = 0; fd < 3; ++fd) {
      if (::dup2(null, fd) < 0) fail_child(report[1], errno);
    }
    // Everything above the streams goes but the report pipe, which closes on exec.
    int keep = report[1];
    if (keep > 3) ::close_range(3, static_cast<unsigned>(keep) - 1, 0);
    ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0);
    if (null > 2 && null != keep) ::close(null);
    if (::chdir(folder.c_str()) != 0) fail_child(keep, errno);
    ::execv(path.c_str(), argv);
    fail_child(keep, errno);
  }

  ::close(report[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error)) return std::unexpected(std::string(std::strerror(error)));
  return {};
}

}  // namespace nuvex::native_host::host
