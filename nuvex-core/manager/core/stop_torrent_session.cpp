#include <chrono>
#include <memory>

#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"

namespace nuvex::core::manager::core {

void detail::CoreMembers::stop_torrent_session() {
  std::shared_ptr<torrent::TorrentSession> session = torrent_session_if_started();
  if (!session) return;
  // The stop saves every torrent's state and says goodbye to the trackers; a tracker that never
  // answers must not hold up the exit, so it runs on a thread of its own, waited for up to the
  // bound. The cell keeps the stopped session.
  auto [done_tx, done_rx] = concurrency::make_oneshot<bool>();
  auto stopping = concurrency::spawn_detached(
      "nuvex-tor-stop", kLogTarget, [session = std::move(session), done = std::move(done_tx)]() mutable {
        session->stop();
        (void)done.send(true);
      });
  if (!stopping) {
    log::warn(kLogTarget, "torrent session not stopped: " + stopping.error().message);
    return;
  }
  if (!done_rx.recv_until(*clock_, clock_->now() + torrent_stop_bound_)) {
    log::warn(kLogTarget, "torrent session still stopping at the exit");
  }
}

}  // namespace nuvex::core::manager::core
