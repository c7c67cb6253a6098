/*
 * Stops a queue in two phases. Under the state lock it clears the running flag and the started
 * mark and picks out the queue's active and queued items; with the lock released it pauses the
 * first group and turns the second idle. Items in other states keep their status.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

void Core::stop_queue(std::string_view id) {
  std::vector<std::string> to_pause;
  std::vector<std::string> to_idle;
  {
    std::lock_guard lock(m_->state_mutex_);
    for (store::Queue& queue : m_->state_.queues) {
      if (queue.id == id) queue.running = false;
    }
    if (auto it = m_->state_.started_queues.find(id); it != m_->state_.started_queues.end())
      m_->state_.started_queues.erase(it);
    for (const auto& [item_id, item] : m_->state_.items) {
      if (item.queue_id != id) continue;  // trashed items too
      if (items::is_active(item.status)) {
        // Ids are copied, not referenced, because the map may change once the lock is released.
        to_pause.push_back(item_id);
      } else if (item.status == store::DownloadStatus::queued) {
        to_idle.push_back(item_id);
      }
    }
  }
  pause_items(to_pause);
  for (const std::string& item_id : to_idle) {
    m_->save_item(item_id, [](store::DownloadItem& item) {
      // Checked again because the lock was released in between: an item that has left the queued
      // state since then keeps its new status.
      if (item.status == store::DownloadStatus::queued)
        items::set_item_status(item, store::DownloadStatus::idle, "queue stopped");
    });
  }
  m_->save_queues();
}

}  // namespace nuvex::core::manager::core
