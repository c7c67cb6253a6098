/*
 * Works out one wake time per queue from its next scheduled start, and leaves a queue out at the
 * first step that gives no single instant.
 */
#include "nuvex-core/manager/schedule/wake_times.hpp"

#include <variant>

#include "nuvex-core/manager/schedule/schedule_arithmetic.hpp"

namespace nuvex::core::manager::schedule {

platform::WakeTimes wake_times(const std::vector<store::Queue>& queues, const platform::LocalDateTime& now,
                               const LocalResolver& resolve) {
  platform::WakeTimes due;
  for (const auto& queue : queues) {
    if (!queue.schedule.enabled || !queue.schedule.wake) continue;
    const auto start = next_schedule_start(queue.schedule, now);
    if (!start) continue;
    const auto resolved = resolve(*start);
    const auto* unique = std::get_if<platform::local::Unique>(&resolved);
    if (unique == nullptr) continue;
    // Floor goes to the earlier whole second, so dropping the fraction never makes the timer
    // later: 1000.7 s gives 1000, and 970 after the lead.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(unique->instant.time_since_epoch());
    due[queue.id] = (seconds - kWakeLead).count();
  }
  return due;
}

}  // namespace nuvex::core::manager::schedule
