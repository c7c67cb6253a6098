/*
 * Hands out one shared limiter per queue id from a map. Each method holds the mutex throughout, so
 * two first calls for one id cannot make two limiters.
 */
#include "nuvex-core/manager/queues/queue_limiters.hpp"

namespace nuvex::core::manager::queues {

std::shared_ptr<engine::core::Limiter> QueueLimiters::limiter(std::string_view queue_id, std::uint64_t rate) {
  std::lock_guard lock(mutex_);
  auto it = limiters_.find(queue_id);
  if (it != limiters_.end()) return it->second;  // keeps its rate; a queue change sets it
  auto made = engine::core::Limiter::create(rate);
  limiters_.emplace(std::string(queue_id), made);
  return made;
}

void QueueLimiters::set_rate(std::string_view queue_id, std::uint64_t rate) {
  std::lock_guard lock(mutex_);
  if (auto it = limiters_.find(queue_id); it != limiters_.end()) it->second->set_limit(rate);
}

void QueueLimiters::drop(std::string_view queue_id) {
  std::lock_guard lock(mutex_);
  // Erases the map's reference alone; a later limiter() call for this id makes a new one, separate
  // from any a job still holds.
  if (auto it = limiters_.find(queue_id); it != limiters_.end()) limiters_.erase(it);
}

}  // namespace nuvex::core::manager::queues
