#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/queues/pump_plan.hpp"
#include "nuvex-core/manager/settings/live_settings.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

void Core::pump_queues() {
  if (m_->shutting_down_.load()) return;
  std::lock_guard pump(m_->pump_mutex_);
  queues::PumpPlan plan;
  {
    std::lock_guard lock(m_->state_mutex_);
    queues::RunningIds running;
    for (const auto& [id, slot] : m_->state_.jobs) running.insert(running.end(), id);
    plan = queues::plan_pump(m_->state_.queues, m_->state_.items.all(), running, m_->settings_->current());
  }
  // The whole list goes to the start, which counts the global limit again at each launch; the
  // entries the plan puts past it then stay queued unless a launch failed meanwhile.
  if (!plan.start.empty()) start_items(plan.start);
}

}  // namespace nuvex::core::manager::core
