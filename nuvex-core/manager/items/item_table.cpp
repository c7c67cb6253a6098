/*
 * Keeps three containers under the same id: the items, their speed samples and their change marks.
 * Adding a sample or a mark does not look for the item, so only erase clears all three together.
 */
#include "nuvex-core/manager/items/item_table.hpp"

#include <utility>

namespace nuvex::core::manager::items {

store::DownloadItem* ItemTable::find(std::string_view id) {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : &it->second;
}

const store::DownloadItem* ItemTable::find(std::string_view id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : &it->second;
}

void ItemTable::put(store::DownloadItem item) {
  // The key needs its own copy, since the item moves into the map with its id intact.
  std::string id = item.id;
  items_.insert_or_assign(std::move(id), std::move(item));
}

void ItemTable::erase(std::string_view id) {
  // `id` is read again after the item is gone, so it must not view that item's own string.
  if (auto it = items_.find(id); it != items_.end()) items_.erase(it);
  if (auto it = speed_history_.find(id); it != speed_history_.end()) speed_history_.erase(it);
  if (auto it = changed_.find(id); it != changed_.end()) changed_.erase(it);
}

void ItemTable::add_speed_sample(std::string_view id, std::uint64_t bytes_per_second) {
  auto it = speed_history_.find(id);
  if (it == speed_history_.end()) it = speed_history_.emplace(std::string(id), std::deque<std::uint64_t>{}).first;
  it->second.push_back(bytes_per_second);
  while (it->second.size() > kSpeedHistorySamples) it->second.pop_front();
}

std::vector<std::uint64_t> ItemTable::speed_history(std::string_view id) const {
  auto it = speed_history_.find(id);
  if (it == speed_history_.end()) return {};
  return {it->second.begin(), it->second.end()};
}

void ItemTable::mark_changed(std::string_view id) { changed_.emplace(id); }

// Leaves an empty set behind, so later marks wait for the next take.
ItemIds ItemTable::take_changed() { return std::exchange(changed_, {}); }

}  // namespace nuvex::core::manager::items
