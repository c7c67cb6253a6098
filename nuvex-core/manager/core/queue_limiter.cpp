/*
 * Finds a queue's speed limit in the shared state and asks queue_limiters_ for the limiter that
 * goes with it.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/queues/queue_limiters.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

std::shared_ptr<engine::core::Limiter> detail::CoreMembers::queue_limiter(std::string_view queue_id) {
  // Stays 0 when no queue has this id, and the limiter is then asked for with that rate.
  std::uint64_t rate = 0;
  {
    std::lock_guard lock(state_mutex_);
    for (const store::Queue& queue : state_.queues) {
      if (queue.id == queue_id) rate = queue.speed_limit;
    }
  }
  // The state lock covers only the reading of the rate and is released before this call.
  return queue_limiters_->limiter(queue_id, rate);
}

}  // namespace nuvex::core::manager::core
