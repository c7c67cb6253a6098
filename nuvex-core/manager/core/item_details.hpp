#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/manager/items/item_table.hpp"
#include "nuvex-core/manager/jobs/connection_row.hpp"
#include "nuvex-core/manager/jobs/job_progress.hpp"
#include "nuvex-core/manager/jobs/torrent_live.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-core/store/record_json.hpp"

namespace nuvex::core::manager::core {

using items::kSpeedHistorySamples;

// What the details window shows of one item. JSON keys in this order.
struct ItemDetails {
  store::DownloadItem item;
  // The running job's connections, else the segments of the stored resume state.
  std::vector<jobs::ConnectionRow> segments;
  std::optional<jobs::JobProgress> progress;  // while the item runs
  std::vector<std::uint64_t> speed_history;   // bytes per second, oldest first
  std::optional<jobs::TorrentLive> torrent;   // while a torrent runs and its session answers
  bool operator==(const ItemDetails&) const = default;
};
constexpr auto json_record(std::type_identity<ItemDetails>) {
  using json::field;
  using D = ItemDetails;
  return json::record<D>("ItemDetails", field("item", &D::item), field("segments", &D::segments),
                         field("progress", &D::progress), field("speedHistory", &D::speed_history),
                         field("torrent", &D::torrent));
}

}  // namespace nuvex::core::manager::core
