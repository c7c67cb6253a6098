#include <algorithm>
#include <mutex>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/queues/queue_limiters.hpp"

namespace nuvex::core::manager::core {

std::expected<std::vector<store::Queue>, CoreError> Core::delete_queue(std::string_view id) {
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const store::Queue& queue : m_->state_.queues) {
      if (queue.id == id && queue.builtin) return std::unexpected(CoreError{"The main queue cannot be deleted", std::nullopt});
    }
  }
  stop_queue(id);
  if (auto deleted = m_->store_.delete_queue(id); !deleted) {
    return std::unexpected(CoreError{deleted.error().message(), std::nullopt});
  }
  std::vector<std::string> members;
  {
    std::lock_guard lock(m_->state_mutex_);
    std::erase_if(m_->state_.queues, [&](const store::Queue& q) { return q.id == id; });
    for (const auto& [item_id, item] : m_->state_.items) {
      if (item.queue_id == id) members.push_back(item_id);  // trashed items too
    }
  }
  for (const std::string& item_id : members) {
    m_->save_item(item_id, [&](store::DownloadItem& item) {
      if (item.queue_id == id) item.queue_id.reset();
    });
  }
  m_->queue_limiters_->drop(id);
  m_->save_queues();
  return queues();
}

}  // namespace nuvex::core::manager::core
