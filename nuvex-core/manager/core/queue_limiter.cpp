#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

std::shared_ptr<engine::core::Limiter> Core::queue_limiter(std::string_view queue_id) {
  std::uint64_t rate = 0;
  {
    std::lock_guard lock(state_mutex_);
    for (const store::Queue& queue : state_.queues) {
      if (queue.id == queue_id) rate = queue.speed_limit;
    }
  }
  std::lock_guard lock(queue_limiters_mutex_);
  auto it = queue_limiters_.find(queue_id);
  if (it != queue_limiters_.end()) return it->second;  // keeps its rate; a queue change sets it
  auto limiter = engine::core::Limiter::create(rate);
  queue_limiters_.emplace(std::string(queue_id), limiter);
  return limiter;
}

}  // namespace nuvex::core::manager::core
