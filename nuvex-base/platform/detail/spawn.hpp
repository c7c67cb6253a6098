#pragma once

#include <sys/types.h>

#include <expected>

#include "nuvex-base/platform/process/child_process.hpp"

namespace nuvex::platform::detail {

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
  Fd out;  // read ends when captured, else empty
  Fd err;
};

enum class Streams { null, captured };

// posix_spawn of the process: stdin on /dev/null; stdout and stderr on /dev/null or on two pipes
// (read ends close-on-exec and non-blocking); the grouping's flag; empty mask, default actions.
std::expected<Spawned, ProcessError> spawn(const ProcessSpec& process, Streams streams);

// The status waitpid reported, as an ExitStatus.
ExitStatus exit_status_of(int wait_status);

}  // namespace nuvex::platform::detail
