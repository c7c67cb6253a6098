#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/power.hpp"
#include "nuvex-base/platform/process/child_process.hpp"
#include "nuvex-core/store/schedule.hpp"

// A queue's finish action: leaving, a sound, the user's command, or a power action after a
// countdown the user can cancel.
namespace nuvex::core::manager::actions {

// How long a power action waits for the user's cancel.
inline constexpr std::chrono::seconds kPostActionDelay{30};

// What the actions ask of their owner (the Core): its events and the checkpoint of running jobs.
struct PostActionHooks {
  // `postActionPending` with the action and the seconds left.
  std::function<void(const store::PostAction& action, std::uint32_t seconds)> pending;
  // `exitRequested`.
  std::function<void()> exit_requested;
  // `playSound` with the kind "queue".
  std::function<void()> play_queue_sound;
  // Saves every running job's progress; returns when done.
  std::function<void()> checkpoint_jobs;
};

using CommandRunner = std::function<std::expected<void, platform::ProcessError>(std::string_view)>;

// Runs finish actions. At most one power countdown waits at a time: a new one ends the one still
// waiting ("post action cancelled"), so every waiting countdown stays within reach of cancel().
class PostActions {
 public:
  PostActions(PostActionHooks hooks, std::shared_ptr<platform::Power> power,
              const concurrency::Clock& clock = concurrency::steady_clock(), CommandRunner run_command = {});
  // Ends the countdowns still waiting (they perform nothing) and waits for every countdown thread.
  ~PostActions();
  PostActions(const PostActions&) = delete;
  PostActions& operator=(const PostActions&) = delete;

  // Starts the action and returns at once: none does nothing; exit and sound call their hooks;
  // a command starts the user's command line ("post action command failed: ..." at warn when it
  // cannot start); sleep, hibernate, shutdown and lock announce the countdown and wait 30 s on the
  // clock, then checkpoint the jobs and ask the power layer ("power action failed: ..." at error).
  void run(const store::PostAction& action);

  // Ends the waiting countdown; true when one was waiting.
  bool cancel();

 private:
  struct Countdown {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void start_countdown(platform::PowerAction kind, const store::PostAction& action);
  void countdown(std::stop_source handle, platform::PowerAction action, concurrency::Clock::time_point deadline);

  PostActionHooks hooks_;
  std::shared_ptr<platform::Power> power_;
  const concurrency::Clock* clock_;
  CommandRunner run_command_;
  std::mutex slot_mutex_;  // the pending countdown's handle; held only to swap or take it
  std::optional<std::stop_source> pending_;
  std::mutex threads_mutex_;  // the countdown threads
  std::vector<Countdown> countdowns_;
};

}  // namespace nuvex::core::manager::actions
