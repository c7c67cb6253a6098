#include <algorithm>
#include <map>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/status_groups.hpp"
#include "nuvex-core/manager/helpers/item_lists.hpp"

namespace nuvex::core::manager::core {

namespace {

// What the pump needs of one queue's items, gathered in one pass over the map.
struct QueueLoad {
  std::size_t active = 0;                         // active, or with a running job; trashed too
  std::vector<const store::DownloadItem*> queued;  // queued and not trashed
};

}  // namespace

void Core::pump_queues() {
  if (shutting_down_.load()) return;
  std::lock_guard pump(pump_mutex_);
  std::vector<std::string> start_list;
  {
    std::lock_guard lock(state_mutex_);
    std::map<std::string_view, QueueLoad, std::less<>> loads;
    for (const store::Queue& queue : state_.queues) {
      if (queue.running) loads.try_emplace(queue.id);
    }
    std::vector<const store::DownloadItem*> outside;  // queued items of no running queue
    for (const auto& [id, item] : state_.items) {
      auto load = item.queue_id ? loads.find(*item.queue_id) : loads.end();
      if (load == loads.end()) {
        // No queue, a queue that does not exist, or one that is not running.
        if (item.status == store::DownloadStatus::queued && !item.trashed && !state_.jobs.contains(id)) {
          outside.push_back(&item);
        }
        continue;
      }
      if (detail::is_active(item.status) || state_.jobs.contains(id)) {
        ++load->second.active;
      } else if (item.status == store::DownloadStatus::queued && !item.trashed) {
        load->second.queued.push_back(&item);
      }
    }
    for (const store::Queue& queue : state_.queues) {
      if (!queue.running) continue;
      QueueLoad& load = loads.find(queue.id)->second;
      if (queue.max_concurrent <= load.active) continue;
      std::stable_sort(load.queued.begin(), load.queued.end(),
                       [](const store::DownloadItem* a, const store::DownloadItem* b) { return a->position < b->position; });
      helpers::take_item_ids(load.queued, queue.max_concurrent - load.active, start_list);
      load.queued.clear();  // a queue listed twice is served once
    }
    std::stable_sort(outside.begin(), outside.end(),
                     [](const store::DownloadItem* a, const store::DownloadItem* b) { return a->added_at < b->added_at; });
    helpers::take_item_ids(outside, outside.size(), start_list);
  }
  if (!start_list.empty()) start_items(start_list);
}

}  // namespace nuvex::core::manager::core
