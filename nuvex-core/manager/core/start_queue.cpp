#include <algorithm>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/queue_work.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

void Core::start_queue(std::string_view id) {
  // The queue runs from the first step on, so a pump of the scheduler may come while its items
  // are being queued: they are queued in position order, and such a pump starts the first ones.
  std::vector<std::pair<std::int64_t, std::string>> startable;
  {
    std::lock_guard lock(state_mutex_);
    auto queue = std::find_if(state_.queues.begin(), state_.queues.end(),
                              [&](const store::Queue& q) { return q.id == id; });
    if (queue == state_.queues.end()) return;
    queue->running = true;
    const bool retry_failed = queue->schedule.retry_failed;
    for (const auto& [item_id, item] : state_.items) {
      if (item.queue_id == id && !item.trashed && items::is_startable_in_queue(item.status, retry_failed)) {
        startable.emplace_back(item.position, item_id);
      }
    }
  }
  std::stable_sort(startable.begin(), startable.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [position, item_id] : startable) {
    save_item(item_id, [](store::DownloadItem& item) {
      items::set_item_status(item, store::DownloadStatus::queued, "queue started");
    });
  }

  std::optional<store::Queue> finished;
  {
    std::lock_guard lock(state_mutex_);
    if (detail::queue_has_work(state_, id)) {
      state_.started_queues.emplace(id);
    } else {
      for (store::Queue& queue : state_.queues) {
        if (queue.id != id) continue;
        queue.running = false;
        finished = queue;
      }
    }
  }
  save_queues();
  if (!finished) {
    pump_queues();
    return;
  }
  // Nothing to do: no finish action and no sound.
  log::info(kLogTarget, "queue has nothing to download", {{"queue", std::string(id)}});
  emit(event::QueueFinished{finished->id, finished->name});
}

}  // namespace nuvex::core::manager::core
