#include <algorithm>
#include <mutex>

#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/queues/queue_limiters.hpp"

namespace nuvex::core::manager::core {

namespace {

constexpr std::uint32_t kMostConcurrent = 32;

}  // namespace

std::vector<store::Queue> Core::upsert_queue(store::Queue queue) {
  {
    std::lock_guard lock(m_->state_mutex_);
    if (queue.id.empty()) {
      queue.id = platform::new_uuid();
      queue.position = static_cast<std::int64_t>(m_->state_.queues.size());
    }
    queue.max_concurrent = std::clamp<std::uint32_t>(queue.max_concurrent, 1, kMostConcurrent);
    auto it = std::find_if(m_->state_.queues.begin(), m_->state_.queues.end(),
                           [&](const store::Queue& q) { return q.id == queue.id; });
    if (it != m_->state_.queues.end()) {
      // Only the Core sets these: the built-in queue stays built in, a running one running.
      queue.builtin = it->builtin;
      queue.running = it->running;
      *it = queue;
    } else {
      // A new queue is neither built in (it could never be deleted) nor running (it was never
      // started, so nothing would watch it for its end).
      queue.builtin = false;
      queue.running = false;
      m_->state_.queues.push_back(queue);
    }
  }
  m_->queue_limiters_->set_rate(queue.id, queue.speed_limit);
  m_->save_queues();
  return queues();
}

}  // namespace nuvex::core::manager::core
