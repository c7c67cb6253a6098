#pragma once

#include <condition_variable>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The harness's stdout: one JSON line at a time, and every core event seen since the start,
// kept until a `wait_for` takes it.
namespace nuvex::tools::core_harness {

class EventLog {
 public:
  // Prints one line to stdout, whole, after any line already printed.
  void print(std::string_view line);
  // Prints an event's envelope and keeps it under its type.
  void add(std::string type, std::string envelope);
  // The oldest event of `type` not yet taken, waiting until `deadline`.
  std::optional<std::string> take(std::string_view type, std::chrono::steady_clock::time_point deadline);

 private:
  struct Seen {
    std::string type;
    std::string envelope;
  };
  std::mutex print_mutex_;  // "stdout lock"
  std::mutex mutex_;        // "event log lock"
  std::condition_variable added_;
  std::deque<Seen> untaken_;
};

}  // namespace nuvex::tools::core_harness
