#include <algorithm>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/queues/queue_limiters.hpp"

namespace nuvex::core::manager::core {

std::expected<std::vector<store::Queue>, CoreError> Core::delete_queue(std::string_view id) {
  {
    std::lock_guard lock(state_mutex_);
    for (const store::Queue& queue : state_.queues) {
      if (queue.id == id && queue.builtin) return std::unexpected(CoreError{"The main queue cannot be deleted", std::nullopt});
    }
  }
  stop_queue(id);
  if (auto deleted = store_.delete_queue(id); !deleted) {
    return std::unexpected(CoreError{deleted.error().message(), std::nullopt});
  }
  std::vector<std::string> members;
  {
    std::lock_guard lock(state_mutex_);
    std::erase_if(state_.queues, [&](const store::Queue& q) { return q.id == id; });
    for (const auto& [item_id, item] : state_.items) {
      if (item.queue_id == id) members.push_back(item_id);  // trashed items too
    }
  }
  for (const std::string& item_id : members) {
    save_item(item_id, [&](store::DownloadItem& item) {
      if (item.queue_id == id) item.queue_id.reset();
    });
  }
  queue_limiters_->drop(id);
  save_queues();
  return queues();
}

}  // namespace nuvex::core::manager::core
