#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/queues/pump_plan.hpp"
#include "nuvex-core/manager/settings/live_settings.hpp"

namespace nuvex::core::manager::core {

void Core::pump_queues() {
  if (shutting_down_.load()) return;
  std::lock_guard pump(pump_mutex_);
  queues::PumpPlan plan;
  {
    std::lock_guard lock(state_mutex_);
    queues::RunningIds running;
    for (const auto& [id, slot] : state_.jobs) running.insert(running.end(), id);
    plan = queues::plan_pump(state_.queues, state_.items, running, settings_->current());
  }
  // The whole list goes to the start, which counts the global limit again at each launch; the
  // entries the plan puts past it then stay queued unless a launch failed meanwhile.
  if (!plan.start.empty()) start_items(plan.start);
}

}  // namespace nuvex::core::manager::core
