#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "nuvex-core/manager/core/checkpoint_task.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/global_rate.hpp"
#include "nuvex-core/manager/core/torrent_settings.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"

namespace nuvex::core::manager::core {

namespace {

// The folder of the engine's saved session inside the data folder.
constexpr std::string_view kTorrentStateFolder = "torrent-session";

}  // namespace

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
