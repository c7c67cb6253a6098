#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

void Core::stop_queue(std::string_view id) {
  std::vector<std::string> to_pause;
  std::vector<std::string> to_idle;
  {
    std::lock_guard lock(state_mutex_);
    for (store::Queue& queue : state_.queues) {
      if (queue.id == id) queue.running = false;
    }
    if (auto it = state_.started_queues.find(id); it != state_.started_queues.end()) state_.started_queues.erase(it);
    for (const auto& [item_id, item] : state_.items) {
      if (item.queue_id != id) continue;  // trashed items too
      if (items::is_active(item.status)) {
        to_pause.push_back(item_id);
      } else if (item.status == store::DownloadStatus::queued) {
        to_idle.push_back(item_id);
      }
    }
  }
  pause_items(to_pause);
  for (const std::string& item_id : to_idle) {
    save_item(item_id, [](store::DownloadItem& item) {
      if (item.status == store::DownloadStatus::queued) items::set_item_status(item, store::DownloadStatus::idle, "queue stopped");
    });
  }
  save_queues();
}

}  // namespace nuvex::core::manager::core
