#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/schedule/next_runs.hpp"
#include "nuvex-core/manager/schedule/wake_times.hpp"

namespace nuvex::core::manager::core {

platform::LocalDateTime Core::local_now() const { return platform::to_local(local_clock_()); }

void Core::run_post_action(const store::PostAction& action) { post_actions_->run(action); }

bool Core::cancel_post_action() { return post_actions_->cancel(); }

void Core::arm_wake_timers() {
  const platform::LocalDateTime now = local_now();
  wake_timers_->arm_all(schedule::wake_times(queues(), now));
}

std::vector<std::pair<std::string, std::optional<std::string>>> Core::next_schedule_runs() const {
  const platform::LocalDateTime now = local_now();
  return schedule::queue_next_run_entry(queues(), now);
}

}  // namespace nuvex::core::manager::core
