/*
 * Runs the queue schedules once a second. scheduler_task locks its weak pointer for each tick and
 * skips the work when the Core is gone; scheduler_tick plans from one reading of the clock and
 * then carries the plan out through the Core: starts, stops with their finish actions, the pump,
 * and last the finishing of queues.
 */
#include "nuvex-core/manager/core/scheduler_task.hpp"

#include <chrono>
#include <stop_token>
#include <variant>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/periodic.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/schedule/schedules.hpp"

namespace nuvex::core::manager::core {

namespace {

constexpr auto kSchedulerPeriod = std::chrono::seconds(1);

}  // namespace

void scheduler_tick(Core& core) {
  const platform::LocalDateTime now = detail::members(core).local_now();
  // The plan is complete before any queue is touched, so starting one queue cannot alter what was
  // decided for another in this tick.
  const schedule::TickPlan plan = detail::members(core).schedules_->plan_tick_at(core.queues(), now);
  for (const std::string& id : plan.start) {
    log::info(kLogTarget, "schedule: starting queue", {{"queue", id}});
    core.start_queue(id);
  }
  for (const schedule::ScheduledStop& stop : plan.stop) {
    log::info(kLogTarget, "schedule: stopping queue", {{"queue", stop.queue_id}});
    core.stop_queue(stop.queue_id);
    // Skips only the finish action; the queue itself has been stopped above.
    if (std::holds_alternative<store::post::None>(stop.on_complete)) continue;
    log::info(kLogTarget, "schedule: finish action after the stop time", {{"queue", stop.queue_id}});
    detail::members(core).run_post_action(stop.on_complete);
  }
  // Runs after the starts and stops, so the pump plans with the queues as this tick left them.
  core.pump_queues();
  // Must follow the pump: a queue started in this tick gets the chance to launch its items before
  // it is judged to be out of work.
  detail::members(core).finish_queues();
}

void scheduler_task(const std::weak_ptr<Core>& weak, const concurrency::Clock& clock, std::stop_token stop) {
  concurrency::run_periodic(clock, kSchedulerPeriod, std::move(stop), [&] {
    if (std::shared_ptr<Core> core = weak.lock()) scheduler_tick(*core);
  });
}

}  // namespace nuvex::core::manager::core
