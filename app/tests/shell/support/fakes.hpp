/*
 * Stands in for the application host and the task runner, so that shell code can be tested without
 * a real main loop. Work handed to the main thread or spawned as a task runs inside the call
 * itself, so its effects are visible as soon as the call returns. Windows go to a recording host,
 * while exit codes are kept under a lock because an exit may come from another thread.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/host/app_host.hpp"
#include "app/host/recording_window_host.hpp"
#include "app/host/tasks.hpp"

namespace nuvex::app::shell::testing {

using FakeWindow = host::RecordingWindow;

// A host whose main thread is whoever calls; it records the exit.
class FakeHost final : public host::AppHost {
 public:
  bool on_main() const override { return true; }
  void run_on_main(std::function<void()> work) override { work(); }
  std::shared_ptr<host::AppWindow> window(std::string_view label) override { return windows.window(label); }
  std::vector<std::string> window_labels() override { return windows.window_labels(); }
  std::expected<std::shared_ptr<host::AppWindow>, std::string> build_window(const host::WindowBuild& build) override {
    return windows.build_window(build);
  }
  void exit(int code) override {
    std::lock_guard lock(mutex_);
    exits.push_back(code);
    changed_.notify_all();
  }
  // Waits (up to 10 s) for an exit; its code.
  std::optional<int> wait_exit() {
    // The predicate is tested before the first wait, so an exit that came earlier is not missed.
    // If several codes were recorded, the first one is returned, and a timeout gives nullopt.
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return !exits.empty(); });
    return exits.empty() ? std::nullopt : std::optional<int>(exits.front());
  }
  std::size_t exit_count() {
    std::lock_guard lock(mutex_);
    return exits.size();
  }

  host::RecordingWindowHost windows;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> exits;
};

// Runs every task at once on the caller's thread.
class InlineTasks final : public host::Tasks {
 public:
  void spawn(std::string name, std::function<void()> task) override {
    // The name is stored before the task runs, so a task that spawns another leaves the outer name
    // ahead of the inner one.
    names.push_back(std::move(name));
    task();
  }
  std::vector<std::string> names;
};

}  // namespace nuvex::app::shell::testing
