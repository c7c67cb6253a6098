#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/schedule/schedules.hpp"

// The schedules' operations, forwarded to the schedules component (manager/schedule/).
namespace nuvex::core::manager::core {

platform::LocalDateTime Core::local_now() const { return schedules_->local_now(); }

void Core::run_post_action(const store::PostAction& action) { schedules_->run_post_action(action); }

bool Core::cancel_post_action() { return schedules_->cancel_post_action(); }

void Core::arm_wake_timers() { schedules_->arm_wake_timers(queues()); }

std::vector<std::pair<std::string, std::optional<std::string>>> Core::next_schedule_runs() const {
  return schedules_->next_runs(queues());
}

}  // namespace nuvex::core::manager::core
