/*
 * Joins the schedule calculations to the local clock, the wake timers and the finish actions.
 * Between ticks it carries the time of the last one, so that successive ticks cover adjoining
 * spans.
 */
#include "nuvex-core/manager/schedule/schedules.hpp"

#include "nuvex-core/manager/actions/post_actions.hpp"
#include "nuvex-core/manager/schedule/next_runs.hpp"
#include "nuvex-core/manager/schedule/wake_times.hpp"

namespace nuvex::core::manager::schedule {

// last_tick_ reads the member local_clock_, which is declared and so set before it; the parameter
// has been moved from by then. Starting at the present keeps the first tick from reaching back
// before construction.
Schedules::Schedules(LocalClock local_clock, std::shared_ptr<platform::WakeTimers> wake_timers,
                     std::unique_ptr<actions::PostActions> post_actions)
    : local_clock_(std::move(local_clock)),
      wake_timers_(std::move(wake_timers)),
      last_tick_(platform::to_local(local_clock_())),
      post_actions_(std::move(post_actions)) {}

// Defined here because deleting post_actions_ needs the complete PostActions type, which the
// header only declares.
Schedules::~Schedules() = default;

platform::LocalDateTime Schedules::local_now() const { return platform::to_local(local_clock_()); }

TickPlan Schedules::plan_tick_at(const std::vector<store::Queue>& queues, const platform::LocalDateTime& now) {
  std::lock_guard lock(tick_mutex_);
  // Reading and replacing under one lock keeps two ticks from sharing a previous time. A now that
  // went back is stored as well, so the next tick counts from it.
  const platform::LocalDateTime previous = std::exchange(last_tick_, now);
  return plan_tick(queues, previous, now);
}

void Schedules::run_post_action(const store::PostAction& action) { post_actions_->run(action); }

bool Schedules::cancel_post_action() { return post_actions_->cancel(); }

void Schedules::arm_wake_timers(const std::vector<store::Queue>& queues) {
  wake_timers_->arm_all(wake_times(queues, local_now()));
}

std::vector<std::pair<std::string, std::optional<std::string>>> Schedules::next_runs(
    const std::vector<store::Queue>& queues) const {
  return queue_next_run_entry(queues, local_now());
}

}  // namespace nuvex::core::manager::schedule
