#include "nuvex-core/manager/queues/pump_plan.hpp"

#include <algorithm>
#include <string_view>

#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::queues {

namespace {

// What the pump needs of one running queue's items, gathered in one pass over the map.
struct QueueLoad {
  std::size_t active = 0;                         // active, or with a running job; trashed too
  std::vector<const store::DownloadItem*> queued;  // queued and not trashed
};

bool waits_queued(const store::DownloadItem& item) {
  return item.status == store::DownloadStatus::queued && !item.trashed;
}

}  // namespace

PumpPlan plan_pump(const std::vector<store::Queue>& queues, const ItemMap& items, const RunningIds& running,
                   const settings::Settings& settings) {
  PumpPlan plan;
  std::map<std::string_view, QueueLoad, std::less<>> loads;
  for (const store::Queue& queue : queues) {
    if (queue.running) loads.try_emplace(queue.id);
  }
  std::size_t active_everywhere = 0;
  std::vector<const store::DownloadItem*> outside;  // queued items of no running queue
  for (const auto& [id, item] : items) {
    const bool working = items::is_active(item.status) || running.contains(id);
    if (working) ++active_everywhere;
    auto load = item.queue_id ? loads.find(*item.queue_id) : loads.end();
    if (load == loads.end()) {
      // No queue, a queue that does not exist, or one that is not running.
      if (waits_queued(item) && !running.contains(id)) outside.push_back(&item);
      continue;
    }
    if (working) {
      ++load->second.active;
    } else if (waits_queued(item)) {
      load->second.queued.push_back(&item);
    }
  }
  for (const store::Queue& queue : queues) {
    if (!queue.running) continue;
    QueueLoad& load = loads.find(queue.id)->second;
    std::stable_sort(load.queued.begin(), load.queued.end(),
                     [](const store::DownloadItem* a, const store::DownloadItem* b) { return a->position < b->position; });
    const std::size_t places = queue.max_concurrent > load.active ? queue.max_concurrent - load.active : 0;
    for (std::size_t i = 0; i < load.queued.size(); ++i) {
      if (i < places) {
        plan.start.push_back(load.queued[i]->id);
      } else {
        plan.wait.push_back(PumpWait{load.queued[i]->id, PumpWaitReason::queue_full});
      }
    }
    load.queued.clear();  // a queue listed twice is served once
  }
  std::stable_sort(outside.begin(), outside.end(),
                   [](const store::DownloadItem* a, const store::DownloadItem* b) { return a->added_at < b->added_at; });
  for (const store::DownloadItem* item : outside) plan.start.push_back(item->id);

  if (const std::uint32_t limit = settings.downloads.max_simultaneous; limit != 0) {
    const std::size_t free = limit > active_everywhere ? limit - active_everywhere : 0;
    plan.free_places = free;
    for (std::size_t i = free; i < plan.start.size(); ++i) {
      plan.wait.push_back(PumpWait{plan.start[i], PumpWaitReason::global_limit});
    }
  }
  return plan;
}

}  // namespace nuvex::core::manager::queues
