#include "nuvex-core/manager/core/scheduler_task.hpp"

#include <chrono>

#include "nuvex-base/concurrency/periodic.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

namespace {

constexpr auto kSchedulerPeriod = std::chrono::seconds(1);

}  // namespace

void scheduler_tick(Core& core) { core.pump_queues(); }

void scheduler_task(const std::weak_ptr<Core>& weak, const concurrency::Clock& clock, std::stop_token stop) {
  concurrency::run_periodic(clock, kSchedulerPeriod, std::move(stop), [&] {
    if (std::shared_ptr<Core> core = weak.lock()) scheduler_tick(*core);
  });
}

}  // namespace nuvex::core::manager::core
