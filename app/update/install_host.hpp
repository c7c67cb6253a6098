#pragma once

#include <cstdint>
#include <optional>

// What an update's installation asks of the program around it: the pages told of the package's
// progress, the quit flag, and the program's end or its restart.
namespace nuvex::app::update {

class InstallHost {
 public:
  virtual ~InstallHost() = default;
  // "update-progress" to every window: [done, total], total none when the server announced none.
  virtual void progress(std::uint64_t done, std::optional<std::uint64_t> total) = 0;
  // The shell's quit flag: set before the Core shuts down, cleared before a restart.
  virtual void set_quitting(bool quitting) = 0;
  // Ends the program with `code`; returns at once.
  virtual void exit_program(int code) = 0;
  // Starts the program again with its command line; in the program it does not return.
  virtual void restart_program() = 0;
};

}  // namespace nuvex::app::update

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace nuvex::app::update {

// The host of a program without a shell (tests and developer tools): it only records.
class RecordingInstallHost final : public InstallHost {
 public:
  void progress(std::uint64_t done, std::optional<std::uint64_t> total) override {
    std::lock_guard lock(mutex_);
    progress_.emplace_back(done, total);
  }
  void set_quitting(bool quitting) override { quitting_ = quitting; }
  void exit_program(int code) override { exit_code_ = code; }
  void restart_program() override { ++restarts_; }

  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> progress_events() const {
    std::lock_guard lock(mutex_);
    return progress_;
  }
  bool quitting() const { return quitting_.load(); }
  // The code of the last exit asked for; -1 when none was.
  int exit_code() const { return exit_code_.load(); }
  int restarts() const { return restarts_.load(); }

 private:
  mutable std::mutex mutex_;  // "recorded progress lock"
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> progress_;
  std::atomic<bool> quitting_{false};
  std::atomic<int> exit_code_{-1};
  std::atomic<int> restarts_{0};
};

}  // namespace nuvex::app::update
