#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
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

// The pieces of a running torrent: how many, how many are complete, and the completed share (0
// to 1) of each of at most 160 equal parts of the torrent, first to last. JSON keys in this order.
struct TorrentPieces {
  std::uint32_t total = 0;
  std::uint32_t done = 0;
  std::vector<float> map;
  bool operator==(const TorrentPieces&) const = default;
};
constexpr auto json_record(std::type_identity<TorrentPieces>) {
  using json::field;
  using P = TorrentPieces;
  return json::record<P>("TorrentPieces", field("total", &P::total), field("done", &P::done), field("map", &P::map));
}

// The peers of a running torrent and its pieces (none while the engine gives none: before the
// metadata, or while the torrent is checked). JSON keys in this order.
struct TorrentLive {
  std::vector<TorrentPeerRow> peers;
  std::optional<TorrentPieces> pieces;
  bool operator==(const TorrentLive&) const = default;
};
constexpr auto json_record(std::type_identity<TorrentLive>) {
  using json::field;
  return json::record<TorrentLive>("TorrentLive", field("peers", &TorrentLive::peers),
                                   field("pieces", &TorrentLive::pieces));
}

// The buckets of a piece map.
inline constexpr std::uint32_t kPieceMapBuckets = 160;

// Peer speeds are worked out again only when this long has passed since the last sample.
inline constexpr auto kPeerResample = std::chrono::milliseconds(400);

// The peers and pieces of a torrent job for the details window at `now`; none for other kinds,
// while the torrent session has not been started (`session` null) or the job has no info hash
// yet. Each peer's speed comes from its bytes at the last sample, taken at least 0.4 s before
// (0 on the first call and for a peer new since). The peers are asked of the session outside the
// sampling lock, the piece map inside it. Call it without holding the Core's state lock.
std::optional<TorrentLive> torrent_live_details(const RunningJob& job, const torrent::TorrentSession* session,
                                                concurrency::Clock::time_point now);

}  // namespace nuvex::core::manager::jobs
