#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-base/platform/wake_timers.hpp"
#include "nuvex-core/manager/schedule/tick_plan.hpp"
#include "nuvex-core/store/rows.hpp"

namespace nuvex::core::manager::actions {
class PostActions;
}

namespace nuvex::core::manager::schedule {

// The queues' schedules as the Core runs them: the local clock, the time of the scheduler's last
// tick (behind the "schedule tick lock"), the wake timers and the finish actions.
class Schedules {
 public:
  // The local date and time now.
  using LocalClock = std::function<std::chrono::system_clock::time_point()>;

  Schedules(LocalClock local_clock, std::shared_ptr<platform::WakeTimers> wake_timers,
            std::unique_ptr<actions::PostActions> post_actions);
  ~Schedules();
  Schedules(const Schedules&) = delete;
  Schedules& operator=(const Schedules&) = delete;

  std::chrono::system_clock::time_point clock_now() const { return local_clock_(); }
  platform::LocalDateTime local_now() const;
  // The plan of one scheduler tick between the previous tick and `now`, which becomes the previous.
  TickPlan plan_tick_at(const std::vector<store::Queue>& queues, const platform::LocalDateTime& now);
  // Starts the finish action and returns at once (actions::PostActions::run).
  void run_post_action(const store::PostAction& action);
  // Ends the waiting power countdown; true when one was waiting.
  bool cancel_post_action();
  // Makes the wake timers the whole set of the queues' next starts (wake_times).
  void arm_wake_timers(const std::vector<store::Queue>& queues);
  // Whether the system lets the wake timers be set (platform::WakeTimers::allowed).
  bool wake_timers_allowed() const { return wake_timers_->allowed(); }
  // Each queue's id and next start as "%Y-%m-%d %H:%M", or none, in list order.
  std::vector<std::pair<std::string, std::optional<std::string>>> next_runs(const std::vector<store::Queue>& queues) const;

 private:
  LocalClock local_clock_;
  std::shared_ptr<platform::WakeTimers> wake_timers_;
  std::mutex tick_mutex_;  // "schedule tick lock"
  platform::LocalDateTime last_tick_;
  // Last, so it goes first: its countdown threads, which reach the Core, end before anything else.
  std::unique_ptr<actions::PostActions> post_actions_;
};

}  // namespace nuvex::core::manager::schedule
