#include <algorithm>
#include <mutex>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/detail/queue_work.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

void Core::start_queue(std::string_view id) {
  // The queue runs from the first step on, so a pump of the scheduler may come while its items
  // are being queued: they are queued in position order, and such a pump starts the first ones.
  std::vector<std::pair<std::int64_t, std::string>> startable;
  {
    std::lock_guard lock(m_->state_mutex_);
    auto queue = std::find_if(m_->state_.queues.begin(), m_->state_.queues.end(),
                              [&](const store::Queue& q) { return q.id == id; });
    if (queue == m_->state_.queues.end()) return;
    queue->running = true;
    const bool retry_failed = queue->schedule.retry_failed;
    for (const auto& [item_id, item] : m_->state_.items) {
      if (item.queue_id == id && !item.trashed && items::is_startable_in_queue(item.status, retry_failed)) {
        startable.emplace_back(item.position, item_id);
      }
    }
  }
  std::stable_sort(startable.begin(), startable.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [position, item_id] : startable) {
    m_->save_item(item_id, [](store::DownloadItem& item) {
      items::set_item_status(item, store::DownloadStatus::queued, "queue started");
    });
  }

  std::optional<store::Queue> finished;
  {
    std::lock_guard lock(m_->state_mutex_);
    if (detail::queue_has_work(m_->state_, id)) {
      m_->state_.started_queues.emplace(id);
    } else {
      for (store::Queue& queue : m_->state_.queues) {
        if (queue.id != id) continue;
        queue.running = false;
        finished = queue;
      }
    }
  }
  m_->save_queues();
  if (!finished) {
    pump_queues();
    return;
  }
  // Nothing to do: no finish action and no sound.
  log::info(kLogTarget, "queue has nothing to download", {{"queue", std::string(id)}});
  emit(event::QueueFinished{finished->id, finished->name});
}

}  // namespace nuvex::core::manager::core
