#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <stop_token>

#include "nuvex-base/platform/process/spawn.hpp"

// Descriptors a poll loop that waits for a child can sleep on.
namespace nuvex::platform {

// A descriptor that becomes readable when the child exits (pidfd_open); empty on kernels without
// it, where the caller looks again at intervals.
Fd open_pidfd(pid_t pid);

// A descriptor that becomes readable once `stop` is requested (at once if it already was); empty
// when the system has none to give, where the caller looks at the token at intervals.
class StopWake {
 public:
  explicit StopWake(std::stop_token stop);
  StopWake(const StopWake&) = delete;
  StopWake& operator=(const StopWake&) = delete;

  int get() const { return fd_.get(); }
  explicit operator bool() const { return static_cast<bool>(fd_); }

 private:
  Fd fd_;
  std::optional<std::stop_callback<std::function<void()>>> on_stop_;
};

}  // namespace nuvex::platform
