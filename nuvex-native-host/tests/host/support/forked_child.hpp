#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

namespace nuvex::native_host::host::testing {

// A child process running `body` in a copy of the test process; it ends with body's result
// (through _exit, so nothing of the test framework runs in it). The destructor kills a child
// that still runs and reaps it.
class ForkedChild {
 public:
  explicit ForkedChild(const std::function<int()>& body);
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;
  ~ForkedChild();

  bool started() const { return pid_ > 0; }
  // The exit status once it has ended (128 + signal number when killed); none when it still
  // runs after `bound`. Waits on the process's end, not on time.
  std::optional<int> wait(std::chrono::milliseconds bound);
  // Whether it still runs, without waiting.
  bool running() { return !wait(std::chrono::milliseconds(0)).has_value(); }

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<int> status_;
};

// Waits until `fd` can be read, at most `bound`; whether it can.
bool wait_readable(int fd, std::chrono::milliseconds bound);

}  // namespace nuvex::native_host::host::testing
