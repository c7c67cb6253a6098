/*
 * Makes status changes and their log lines, and proves at compile time that the status table can
 * be indexed by the enum's value. The item is written first; the table then decides only the log
 * level.
 */
#include "nuvex-core/manager/items/item_status.hpp"

#include <fmt/format.h>

#include "nuvex-base/log/logger.hpp"

namespace nuvex::core::manager::items {

namespace {
constexpr std::string_view kItemStatusLog = "nuvex_core::manager::items";

// Every row sits at its status's place, so the table is read by the enum's value.
constexpr bool item_rows_in_enum_order() {
  for (std::size_t i = 0; i < kItemStatusTable.size(); ++i) {
    if (static_cast<std::size_t>(kItemStatusTable[i].status) != i) return false;
  }
  return true;
}
static_assert(item_rows_in_enum_order(), "the item status table is in the enum's order");
}  // namespace

std::string_view item_status_group_name(ItemStatusGroup group) {
  switch (group) {
    case ItemStatusGroup::active: return "active";
    case ItemStatusGroup::busy: return "busy";
    case ItemStatusGroup::startable: return "startable";
    case ItemStatusGroup::end: return "end";
  }
  // Reached only with a value outside the enum, as the four groups return above.
  return "active";
}

bool set_item_status(store::DownloadItem& item, store::DownloadStatus to, std::string_view reason) {
  const store::DownloadStatus from = item.status;
  if (from == to) return false;
  item.status = to;
  const std::string_view from_name = store::status_name(from);
  const std::string_view to_name = store::status_name(to);
  // The item already holds `to` here. Completed to downloading is in no row, so it is set and
  // logged at warn; paused to queued is listed and logged at info.
  if (allowed_change(from, to)) {
    log::info(kItemStatusLog, fmt::format("item {}: {} -> {} ({})", item.id, from_name, to_name, reason));
  } else {
    log::warn(kItemStatusLog, fmt::format("item {}: {} -> {} is not a listed change ({})", item.id, from_name, to_name, reason));
  }
  return true;
}

}  // namespace nuvex::core::manager::items
