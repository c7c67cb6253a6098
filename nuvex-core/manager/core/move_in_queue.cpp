#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

void Core::move_in_queue(const std::vector<std::string>& ids, std::int64_t delta) {
  if (ids.empty()) return;
  std::optional<store::DownloadItem> first = item(ids.front());
  if (!first) return;
  const std::optional<std::string> group_queue = first->queue_id;

  std::vector<std::pair<std::string, std::int64_t>> group;  // (id, position)
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const auto& [id, item] : m_->state_.items) {
      if (!item.trashed && item.queue_id == group_queue) group.emplace_back(id, item.position);
    }
  }
  std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.second < b.second; });

  // The block keeps the group's order, whatever the order of the given ids.
  const std::set<std::string, std::less<>> given(ids.begin(), ids.end());
  std::vector<std::string> block;
  std::vector<std::string> rest;
  std::optional<std::size_t> anchor;
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (given.contains(group[i].first)) {
      if (!anchor) anchor = i;
      block.push_back(group[i].first);
    } else {
      rest.push_back(group[i].first);
    }
  }
  if (block.empty()) return;
  const std::int64_t wanted = static_cast<std::int64_t>(*anchor) + delta;
  const auto target = static_cast<std::size_t>(std::clamp<std::int64_t>(wanted, 0, static_cast<std::int64_t>(rest.size())));
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(target), block.begin(), block.end());

  for (std::size_t i = 0; i < rest.size(); ++i) {
    const auto number = static_cast<std::int64_t>(i + 1);
    std::optional<std::int64_t> current;
    {
      std::lock_guard lock(m_->state_mutex_);
      if (const store::DownloadItem* item = m_->state_.items.find(rest[i])) current = item->position;
    }
    if (!current || *current == number) continue;  // gone, or already in place: left untouched
    m_->save_item(rest[i], [number](store::DownloadItem& item) { item.position = number; });
  }
}

}  // namespace nuvex::core::manager::core
