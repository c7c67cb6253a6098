#pragma once

#include <sys/types.h>

#include <expected>

#include "nuvex-base/platform/process/child_process.hpp"

// The one way the program starts a child process. Every other process helper (captured runs,
// detached starts, the stream remux, the video tools) starts its children here.
namespace nuvex::platform {

// A file descriptor closed when the object goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

struct Spawned {
  pid_t pid = -1;
  Fd out;  // read ends of the pipes that are captured, else empty
  Fd err;
};

enum class Streams {
  null,            // standard output and error on /dev/null
  captured,        // both on pipes of their own
  error_captured,  // standard output on /dev/null, standard error on a pipe
};

// Starts the process (fork and exec): stdin on /dev/null; stdout and stderr as `streams` says
// (read ends close-on-exec and non-blocking); its group or session; an empty signal mask and
// default signal actions; no descriptor of the program's beyond the three; the environment with
// `environment`'s variables added; the death signal when `dies_with_spawner`. A program that
// cannot be executed (missing, no permission) is the error, with the exec's errno.
std::expected<Spawned, ProcessError> spawn(const ProcessSpec& process, Streams streams);

// The status waitpid reported, as an ExitStatus.
ExitStatus exit_status_of(int wait_status);

}  // namespace nuvex::platform
