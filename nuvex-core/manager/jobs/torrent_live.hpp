#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"

namespace nuvex::torrent {
class TorrentSession;
}

namespace nuvex::core::manager::jobs {

// One peer of a running torrent: address, client name, bytes received from it and its speed.
// JSON keys in this order.
struct TorrentPeerRow {
  std::string address;
  std::optional<std::string> client;
  std::uint64_t downloaded = 0;
  std::uint64_t speed = 0;
  bool operator==(const TorrentPeerRow&) const = default;
};
constexpr auto json_record(std::type_identity<TorrentPeerRow>) {
  using json::field;
  using R = TorrentPeerRow;
  return json::record<R>("TorrentPeerRow", field("address", &R::address), field("client", &R::client),
                         field("downloaded", &R::downloaded), field("speed", &R::speed));
}

// The peers of a running torrent and its piece map (present pieces counted in at most 160
// buckets).
struct TorrentLive {
  std::vector<TorrentPeerRow> peers;
  std::vector<std::uint32_t> pieces;
  bool operator==(const TorrentLive&) const = default;
};
constexpr auto json_record(std::type_identity<TorrentLive>) {
  using json::field;
  return json::record<TorrentLive>("TorrentLive", field("peers", &TorrentLive::peers),
                                   field("pieces", &TorrentLive::pieces));
}

// The buckets of a piece map.
inline constexpr std::uint32_t kPieceMapBuckets = 160;

// The peers and pieces of a torrent job for the details window; none for other kinds, while the
// torrent session has not been started (`session` null) or the job has no info hash yet. The
// session's calls may block: call this without holding the Core's state lock.
std::optional<TorrentLive> torrent_live_details(const RunningJob& job, const torrent::TorrentSession* session);

}  // namespace nuvex::core::manager::jobs
