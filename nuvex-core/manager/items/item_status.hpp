#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "nuvex-core/store/download_item.hpp"

// The item's status as one table: a row per status with the groups it belongs to and the statuses
// it may change to, and the one door through which every change of an item's status goes.
namespace nuvex::core::manager::items {

// The groups the queues, the item start and the pages reason about.
enum class ItemStatusGroup : std::uint8_t {
  active,     // working on its download: connecting, downloading, retrying, processing
  busy,       // active or waiting for a place (queued): a queue with such an item has work
  startable,  // a start or a queue takes it: idle, paused, failed
  end,        // its download has ended: completed, failed
};
inline constexpr std::array<ItemStatusGroup, 4> kItemStatusGroups = {
    ItemStatusGroup::active, ItemStatusGroup::busy, ItemStatusGroup::startable, ItemStatusGroup::end};
std::string_view item_status_group_name(ItemStatusGroup group);

// A set of statuses, one bit each by the enum's value.
using StatusSet = std::uint16_t;
constexpr StatusSet status_bit(store::DownloadStatus status) {
  return static_cast<StatusSet>(1U << static_cast<unsigned>(status));
}
template <typename... S>
constexpr StatusSet statuses(S... each) {
  return static_cast<StatusSet>((StatusSet{0} | ... | status_bit(each)));
}

struct ItemStatusRow {
  store::DownloadStatus status;
  bool active;
  bool busy;
  bool startable;
  bool end;
  StatusSet to;  // the statuses a change may lead to from this one
};

namespace detail {
using S = store::DownloadStatus;
// What may follow each status. A start may come from any status but completed (a redownload
// resets a completed item to idle first); a failure, from any; a pause, from any but completed.
inline constexpr StatusSet kFromWaiting = statuses(S::queued, S::connecting, S::paused, S::failed, S::idle);
inline constexpr StatusSet kFromWorking =
    statuses(S::connecting, S::downloading, S::retrying, S::processing, S::paused, S::completed, S::failed, S::idle);
}  // namespace detail

//                                        status              active busy   start  end    to
inline constexpr std::array<ItemStatusRow, 9> kItemStatusTable = {{
    {detail::S::idle, false, false, true, false, detail::kFromWaiting},
    {detail::S::queued, false, true, false, false, detail::kFromWaiting},
    {detail::S::connecting, true, true, false, false, detail::kFromWorking},
    {detail::S::downloading, true, true, false, false, detail::kFromWorking},
    {detail::S::retrying, true, true, false, false, detail::kFromWorking},
    {detail::S::paused, false, false, true, false, detail::kFromWaiting},
    {detail::S::processing, true, true, false, false, detail::kFromWorking},
    {detail::S::completed, false, false, false, true, statuses(detail::S::idle, detail::S::failed)},
    {detail::S::failed, false, false, true, true, detail::kFromWaiting},
}};

constexpr const ItemStatusRow& item_status_row(store::DownloadStatus status) {
  return kItemStatusTable[static_cast<std::size_t>(status)];
}
constexpr bool in_group(store::DownloadStatus status, ItemStatusGroup group) {
  const ItemStatusRow& row = item_status_row(status);
  switch (group) {
    case ItemStatusGroup::active: return row.active;
    case ItemStatusGroup::busy: return row.busy;
    case ItemStatusGroup::startable: return row.startable;
    case ItemStatusGroup::end: return row.end;
  }
  return false;
}
constexpr bool is_active(store::DownloadStatus status) { return item_status_row(status).active; }
constexpr bool is_busy(store::DownloadStatus status) { return item_status_row(status).busy; }
constexpr bool is_startable(store::DownloadStatus status) { return item_status_row(status).startable; }
constexpr bool is_end(store::DownloadStatus status) { return item_status_row(status).end; }
// What starting a queue makes queued: the startable statuses, failed only when the queue retries
// failed items.
constexpr bool is_startable_in_queue(store::DownloadStatus status, bool retry_failed) {
  return is_startable(status) && (retry_failed || status != store::DownloadStatus::failed);
}
// Whether the table lets `from` change to `to`; staying is always allowed.
constexpr bool allowed_change(store::DownloadStatus from, store::DownloadStatus to) {
  return from == to || (item_status_row(from).to & status_bit(to)) != 0;
}

// The one door for an item's status: sets `to` and logs the change with its reason ("item <id>:
// paused -> queued (queue started)"); a change the table does not list is still made, as the
// caller asked, and logged at warn as unlisted. Returns whether the status changed.
bool set_item_status(store::DownloadItem& item, store::DownloadStatus to, std::string_view reason);

}  // namespace nuvex::core::manager::items
