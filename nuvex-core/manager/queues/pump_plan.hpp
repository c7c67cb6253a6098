#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "nuvex-core/manager/items/item_table.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-core/store/rows.hpp"

// What one pass of the queue pump starts, decided from the queues, the items and the running jobs
// as they are at that moment. Pure: no store, no clock, no lock; the Core takes its snapshot under
// the state lock and applies the plan after letting go of it.
namespace nuvex::core::manager::queues {

using items::ItemMap;
// The ids with a running-jobs entry (launches under way included).
using RunningIds = std::set<std::string, std::less<>>;

enum class PumpWaitReason : std::uint8_t {
  queue_full,    // its running queue has no free place
  global_limit,  // offered to the start, past the free places of `downloads.maxSimultaneous`
};

struct PumpWait {
  std::string id;
  PumpWaitReason why;
  friend bool operator==(const PumpWait&, const PumpWait&) = default;
};

struct PumpPlan {
  // Offered to the start, in order: the queued items of each running queue by position while it
  // has free places (in list order; a queue listed twice is served once), then every other queued
  // item (no queue, an unknown one, or one that is not running) by `addedAt`. Trashed items and
  // items with a running-jobs entry are never offered.
  std::vector<std::string> start;
  // The queued items of running queues left waiting for a place, in the queue's order, and the
  // entries of `start` past the free places of the global limit (`downloads.maxSimultaneous`, 0:
  // none), which the start checks again at each launch: a launch that fails frees its place.
  std::vector<PumpWait> wait;
  // The places free under the global limit when the plan was made; none without a limit.
  std::optional<std::size_t> free_places;
};

// An item counts against its queue (and the global limit) while it is active or has a
// running-jobs entry, trashed or not.
PumpPlan plan_pump(const std::vector<store::Queue>& queues, const ItemMap& items, const RunningIds& running,
                   const settings::Settings& settings);

}  // namespace nuvex::core::manager::queues
