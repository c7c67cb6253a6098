/*
 * Builds the details window's view of a running torrent from the session's peers and piece map.
 * Peer speeds come from byte counts kept in the job's control between calls, so callers that ask
 * often share one sample.
 */
#include "nuvex-core/manager/jobs/torrent_live.hpp"

#include <chrono>
#include <variant>

#include "nuvex-torrent/session/torrent_session.hpp"

namespace nuvex::core::manager::jobs {

std::optional<TorrentLive> torrent_live_details(const RunningJob& job, const torrent::TorrentSession* session,
                                                concurrency::Clock::time_point now) {
  const auto* task = std::get_if<running_job::Task>(&job.kind);
  if (task == nullptr || session == nullptr) return std::nullopt;
  const std::string hash = task->control->info_hash();
  if (hash.empty()) return std::nullopt;

  // Asked for once, so the byte samples and the rows below describe the same peers.
  const std::vector<torrent::TorrentPeer> peers = session->peers(hash);
  std::vector<FileBytes> received;
  received.reserve(peers.size());
  for (const torrent::TorrentPeer& peer : peers) received.push_back({peer.address, peer.received});

  return task->control->with_peer_samples([&](PeerSamples& samples) {
    // With a sample taken 250 ms ago the stored speeds are shown again; at 400 ms or more, or with
    // no sample yet, a new one is taken.
    const bool resample =
        !samples.at || std::chrono::duration<double>(now - *samples.at) >= std::chrono::duration<double>(kPeerResample);
    if (resample) {
      FileSpeeds speeds;
      // Must run before the old bytes are cleared, as speeds come from the difference. The time
      // really elapsed is passed, because calls may come far later than 400 ms.
      if (samples.at) per_file_speeds(speeds, received, samples.bytes, std::chrono::duration<double>(now - *samples.at).count());
      samples.speeds = std::move(speeds);
      samples.bytes.clear();
      remember_file_bytes(samples.bytes, received);
      samples.at = now;
    }
    TorrentLive live;
    live.peers.reserve(peers.size());
    for (const torrent::TorrentPeer& peer : peers) {
      auto speed = samples.speeds.find(peer.address);
      live.peers.push_back({peer.address, peer.client, peer.received, speed == samples.speeds.end() ? 0 : speed->second});
    }
    if (auto map = session->piece_map(hash, kPieceMapBuckets)) {
      live.pieces = TorrentPieces{map->total, map->done, std::move(map->map)};
    }
    return live;
  });
}

}  // namespace nuvex::core::manager::jobs
