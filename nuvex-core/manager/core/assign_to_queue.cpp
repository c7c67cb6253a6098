#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

void Core::assign_to_queue(const std::vector<std::string>& ids, const std::optional<std::string>& queue_id) {
  const std::int64_t first_free = next_queue_position(queue_id);
  bool running = false;
  if (queue_id) {
    std::lock_guard lock(m_->state_mutex_);
    for (const store::Queue& queue : m_->state_.queues) {
      if (queue.id == *queue_id) running = queue.running;
    }
  }
  for (std::size_t k = 0; k < ids.size(); ++k) {
    // An id with no item is skipped and still takes its place number.
    const std::int64_t position = first_free + static_cast<std::int64_t>(k);
    m_->save_item(ids[k], [&](store::DownloadItem& item) {
      item.queue_id = queue_id;
      item.position = position;
      using S = store::DownloadStatus;
      if (running && (item.status == S::idle || item.status == S::paused)) {
        items::set_item_status(item, S::queued, "assigned to a running queue");
      }
    });
  }
  // The next pump starts the items made queued.
}

}  // namespace nuvex::core::manager::core
