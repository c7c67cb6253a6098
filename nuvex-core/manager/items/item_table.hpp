#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/store/download_item.hpp"

// The downloads in memory by id, with what the manager keeps of each beside its row: its recent
// speed samples (the details window's graph) and whether it changed since the last checkpoint.
//
// Not locked itself: it sits behind the manager's state lock with the running jobs and the
// queues, because the queue pump, a start and a deletion read all three in one step.
namespace nuvex::core::manager::items {

using ItemMap = std::map<std::string, store::DownloadItem, std::less<>>;
using ItemIds = std::set<std::string, std::less<>>;

// Speed samples kept per item: one every 500 ms, the last two minutes.
inline constexpr std::size_t kSpeedHistorySamples = 240;

class ItemTable {
 public:
  ItemTable() = default;
  explicit ItemTable(ItemMap items) : items_(std::move(items)) {}

  store::DownloadItem* find(std::string_view id);
  const store::DownloadItem* find(std::string_view id) const;
  bool contains(std::string_view id) const { return items_.contains(id); }
  // Adds the item, or replaces the one with its id (its speed samples and change mark stay).
  void put(store::DownloadItem item);
  // Takes the item out with its speed samples and its change mark.
  void erase(std::string_view id);

  const ItemMap& all() const { return items_; }
  std::size_t size() const { return items_.size(); }
  ItemMap::iterator begin() { return items_.begin(); }
  ItemMap::iterator end() { return items_.end(); }
  ItemMap::const_iterator begin() const { return items_.begin(); }
  ItemMap::const_iterator end() const { return items_.end(); }

  // Keeps one speed sample of the item, the newest kSpeedHistorySamples only.
  void add_speed_sample(std::string_view id, std::uint64_t bytes_per_second);
  // The item's samples, oldest first.
  std::vector<std::uint64_t> speed_history(std::string_view id) const;

  // Marks the item for the next checkpoint's write.
  void mark_changed(std::string_view id);
  // The items marked since the last take; the marks are cleared.
  ItemIds take_changed();

 private:
  ItemMap items_;
  std::map<std::string, std::deque<std::uint64_t>, std::less<>> speed_history_;
  ItemIds changed_;
};

}  // namespace nuvex::core::manager::items
