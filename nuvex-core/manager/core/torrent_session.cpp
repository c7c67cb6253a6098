#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "nuvex-core/manager/core/checkpoint_task.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/global_rate.hpp"
#include "nuvex-core/manager/core/torrent_settings.hpp"
#include "nuvex-core/manager/jobs/stored_edits.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"

namespace nuvex::core::manager::core {

namespace {

// The folder of the engine's saved session inside the data folder.
constexpr std::string_view kTorrentStateFolder = "torrent-session";

}  // namespace

std::vector<std::string> detail::CoreMembers::idle_torrent_hashes() const {
  std::vector<std::string> hashes;
  std::lock_guard lock(state_mutex_);
  for (const auto& [id, item] : state_.items) {
    if (item.kind != engine::records::DownloadKind::torrent || item.status == store::DownloadStatus::completed) continue;
    if (state_.jobs.holds(id)) continue;
    if (std::optional<std::string> hash = jobs::stored_info_hash(item)) hashes.push_back(std::move(*hash));
  }
  return hashes;
}

std::expected<std::shared_ptr<torrent::TorrentSession>, std::string> detail::CoreMembers::torrent_session() {
  std::shared_ptr<torrent::TorrentSession> session = torrent_session_if_started();
  if (!session) {
    std::lock_guard gate(torrent_gate_);
    session = torrent_session_if_started();
    if (!session) {
      // Read behind the gate, right before the start, so the pruning sees the list as it is now.
      TorrentHashes hashes = torrent_hashes();
      // Torrents that changed have their pieces saved as often as the other downloads are
      // checkpointed, so a process that is killed loses no more of a torrent than of them.
      torrent::SessionOptions options = torrent_options_;
      options.save_interval = std::min<std::chrono::milliseconds>(options.save_interval, kCheckpointPeriod);
      auto started = torrent::TorrentSession::start(
          data_dir_ / kTorrentStateFolder,
          [hashes = std::move(hashes)](std::string_view hash) { return keep_saved_torrent(hashes, hash); },
          std::move(options));
      if (!started) return std::unexpected(started.error().text());
      session = std::move(*started);
      // A torrent the engine brings back running (the last run ended without pausing it) waits,
      // like its item, until the item is started again.
      for (const std::string& hash : idle_torrent_hashes()) (void)session->pause(hash);
      std::lock_guard lock(torrent_mutex_);
      torrent_ = session;
    }
  }
  apply_torrent_settings(core_.settings());
  return session;
}

void detail::CoreMembers::apply_torrent_settings(const settings::Settings& current) const {
  std::shared_ptr<torrent::TorrentSession> session = torrent_session_if_started();
  if (!session) return;
  session->set_rate_limits(global_rate(current), global_rate(current));
  session->set_trackers(settings_tracker_urls(current.connection.torrent_trackers));
}

}  // namespace nuvex::core::manager::core
