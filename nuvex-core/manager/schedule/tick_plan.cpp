/*
 * Holds each queue's schedule, over the span from the previous tick to now, against its running
 * flag, and lists only the starts and stops that would change the queue's state.
 */
#include "nuvex-core/manager/schedule/tick_plan.hpp"

#include "nuvex-core/manager/schedule/schedule_arithmetic.hpp"

namespace nuvex::core::manager::schedule {

TickPlan plan_tick(const std::vector<store::Queue>& queues, const platform::LocalDateTime& previous,
                   const platform::LocalDateTime& now) {
  TickPlan plan;
  for (const auto& queue : queues) {
    const auto due = schedule_due(queue.schedule, previous, now);
    if (due.start && !queue.running) plan.start.push_back(queue.id);
    if (due.stop && queue.running) plan.stop.push_back({queue.id, queue.schedule.on_complete});
  }
  return plan;
}

}  // namespace nuvex::core::manager::schedule
