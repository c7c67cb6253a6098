#include "nuvex-core/manager/core/scheduler_task.hpp"

#include <chrono>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

namespace {

constexpr auto kSchedulerPeriod = std::chrono::seconds(1);

}  // namespace

void scheduler_tick(Core& core) { core.pump_queues(); }

void scheduler_task(const std::weak_ptr<Core>& weak, const concurrency::Clock& clock, const std::stop_token& stop) {
  concurrency::Interval interval(clock, kSchedulerPeriod);
  while (interval.tick(stop)) {
    std::shared_ptr<Core> core = weak.lock();
    if (!core) return;
    scheduler_tick(*core);
  }
}

}  // namespace nuvex::core::manager::core
