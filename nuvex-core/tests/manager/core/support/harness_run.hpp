#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/launchers/child_process.hpp"

namespace nuvex::core::manager::core::testing {

// The harness program a crash test runs as a child process.
std::filesystem::path core_harness_path();

// One run of the core harness on `work`/data (downloads into `work`/dl, its key under
// `work`/state), reading its commands from a pipe the test keeps open; its stdout goes to
// `work`/out-<round>.log. Lines are taken in order: each look starts after the last line taken.
// A look waits for the harness to write to that file or to end, so it does not spin.
class HarnessRun {
 public:
  HarnessRun(const std::filesystem::path& work, int round, const std::vector<std::string>& extra_args = {});
  ~HarnessRun();
  HarnessRun(const HarnessRun&) = delete;
  HarnessRun& operator=(const HarnessRun&) = delete;

  // Whether the child runs and its pipe is open.
  bool started() const { return child_.has_value() && commands_ >= 0; }
  bool send(const std::string& line) const;
  // The next line the predicate accepts, within the bound; that line and those before it are taken.
  // None at once when the harness has ended without printing one.
  std::optional<std::string> next_line(const std::function<bool(std::string_view)>& accept,
                                       std::chrono::milliseconds bound);
  // Whether `done` holds within the bound, asked again after each write of the harness (while a
  // download runs, a progress pass every 250 ms) and once more when it has ended. Takes no line.
  bool until(const std::function<bool()>& done, std::chrono::milliseconds bound);
  // The next reply line to `command`.
  std::optional<std::string> reply(const std::string& command, std::chrono::milliseconds bound);
  // Sends `command` and gives its reply.
  std::optional<std::string> ask(const std::string& command, std::chrono::milliseconds bound);
  // SIGKILL, then the exit code once reaped (128 + 9).
  std::optional<int> kill_now();
  // Ends the run with "quit" and gives the exit code.
  std::optional<int> quit();

 private:
  // Waits for a write to the output, the child's end or the deadline; false once the deadline has passed.
  bool wait_for_output(std::chrono::steady_clock::time_point deadline);

  std::optional<nuvex::testing::launchers::ChildProcess> child_;
  std::filesystem::path out_;
  int commands_ = -1;
  int written_ = -1;  // inotify: a write to `out_`
  int ended_ = -1;    // pidfd: the child has ended
  std::size_t taken_ = 0;  // bytes of stdout already looked at and taken
};

// The value of a text key ("key":"value") in a JSON line; none when the line has no such key.
std::optional<std::string> text_key(std::string_view line, std::string_view key);

}  // namespace nuvex::core::manager::core::testing
