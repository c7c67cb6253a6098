/*
 * Passes the schedule calls of Core and its members on to schedules_, which does the work and
 * supplies the local time that the scheduler tick plans with.
 */
#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/schedule/schedules.hpp"

// The schedules' operations, forwarded to the schedules component (manager/schedule/).
namespace nuvex::core::manager::core {

platform::LocalDateTime detail::CoreMembers::local_now() const { return schedules_->local_now(); }

void detail::CoreMembers::run_post_action(const store::PostAction& action) { schedules_->run_post_action(action); }

bool Core::cancel_post_action() { return m_->schedules_->cancel_post_action(); }

// queues() is evaluated before the call, so the wake timers are worked out from the queue list as
// it is now; next_schedule_runs does the same.
void Core::arm_wake_timers() { m_->schedules_->arm_wake_timers(queues()); }

bool Core::wake_timers_allowed() const { return m_->schedules_->wake_timers_allowed(); }

std::vector<std::pair<std::string, std::optional<std::string>>> Core::next_schedule_runs() const {
  return m_->schedules_->next_runs(queues());
}

}  // namespace nuvex::core::manager::core
