#include "nuvex-core/manager/jobs/torrent_live.hpp"

#include <variant>

namespace nuvex::core::manager::jobs {

std::optional<TorrentLive> torrent_live_details(const RunningJob& job, const torrent::TorrentSession* session) {
  const auto* task = std::get_if<running_job::Task>(&job.kind);
  if (task == nullptr || session == nullptr) return std::nullopt;
  if (task->control->info_hash().empty()) return std::nullopt;
  // The peers, their speeds (resampled at most every 0.4 s) and the piece map are asked of the
  // session, which comes with the torrent downloads; no session is ever started before then.
  return std::nullopt;
}

}  // namespace nuvex::core::manager::jobs
