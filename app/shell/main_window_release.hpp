#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/host/app_host.hpp"
#include "app/shell/window_manager.hpp"
#include "nuvex-base/concurrency/clock.hpp"

// The hidden main window's release and its re-creation. A release request waits a minute on a
// thread of its own and then destroys the main window unless it was shown (or another release was
// requested) meanwhile; a show after the release re-creates it on a thread of its own. The waits
// end at once when the program quits.
namespace nuvex::app::shell {

inline constexpr std::chrono::seconds kMainWindowReleaseDelay{60};
inline constexpr std::chrono::milliseconds kMainWindowGonePoll{50};
inline constexpr int kMainWindowGonePolls = 60;

struct MainWindowReleaseOptions {
  // The event loop and the windows; every look at the main window is made on the loop.
  host::AppHost* host = nullptr;
  MainWindowFlags* flags = nullptr;
  const concurrency::Clock* clock = &concurrency::steady_clock();
  concurrency::Clock::duration release_delay = kMainWindowReleaseDelay;
  concurrency::Clock::duration show_delay = kWindowShowDelay;
  concurrency::Clock::duration gone_poll = kMainWindowGonePoll;
  int gone_polls = kMainWindowGonePolls;
  // Builds the main window from the application's configuration; the failure's text.
  std::function<std::expected<std::shared_ptr<host::AppWindow>, std::string>()> build_main;
  // The look of a new main window from the current settings (the window material).
  std::function<void(host::AppWindow&)> apply_material = [](host::AppWindow&) {};
  // Place and size: taken from the window just before it is destroyed, given to the new one.
  std::function<void(host::AppWindow&)> remember_geometry = [](host::AppWindow&) {};
  std::function<void(host::AppWindow&)> restore_geometry = [](host::AppWindow&) {};
  // Saves the window's state before it goes (the window-state file); none: nothing.
  std::function<void(host::AppWindow&)> save_state = [](host::AppWindow&) {};
  // Tests: called between the release's steps on the loop ("generation", "visible", "remember",
  // "destroy").
  std::function<void(std::string_view step)> release_step = [](std::string_view) {};
  // Tests: called as each release or re-open thread ends.
  std::function<void()> thread_ended = [] {};
};

class MainWindowRelease {
 public:
  explicit MainWindowRelease(MainWindowReleaseOptions options);
  // Stops every wait still running and joins its thread.
  ~MainWindowRelease();
  MainWindowRelease(const MainWindowRelease&) = delete;
  MainWindowRelease& operator=(const MainWindowRelease&) = delete;

  // Requests the release of the hidden main window after the delay and returns at once.
  void schedule_main_window_release();
  // Starts the re-creation of the main window on a thread of its own; the caller has set the
  // reopening flag (the window manager's re-open hook).
  void start_reopen();
  // Stops the waits (the program quits); later requests do nothing.
  void stop();

  // The thread bodies, run by the two above.
  void release_hidden_main_window(std::uint64_t generation, std::stop_token stop);
  void reopen_main_window(std::stop_token stop);

 private:
  void start(std::function<void(std::stop_token)> body);

  MainWindowReleaseOptions options_;
  struct Waiter {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::mutex mutex_;  // "main window release lock": the waiting threads
  bool stopped_ = false;
  std::vector<Waiter> waiters_;
};

}  // namespace nuvex::app::shell
