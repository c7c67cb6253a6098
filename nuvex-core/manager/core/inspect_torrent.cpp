/*
 * Fetches a torrent's information through the shared session, waiting no longer than
 * kTorrentMetadataBound. A helper thread watches the clock and a callback watches for shutdown;
 * both stop the inspection through one stop source.
 */
#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/torrent_inspection.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-torrent/metainfo/torrent_info.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"

namespace nuvex::core::manager::core {

std::expected<torrent::TorrentInfo, std::string> Core::inspect_torrent(const engine::records::TorrentSource& source) {
  auto session = m_->torrent_session();
  if (!session) return std::unexpected(std::move(session.error()));
  // Ended by the bound or by the shutdown, whichever comes first; the session removes the
  // scratch torrent of a magnet either way.
  std::stop_source inspection;
  // If the shutdown was already requested, the callback runs right here and the inspection starts
  // out stopped.
  std::stop_callback on_shutdown(m_->inspect_stop_.get_token(), [&inspection] { inspection.request_stop(); });
  std::atomic<bool> out_of_time{false};
  std::jthread bound([&, clock = m_->clock_](std::stop_token answered) {
    if (concurrency::sleep_for(*clock, kTorrentMetadataBound, answered)) {
      // Set before the stop request, to tell a timeout from a shutdown.
      out_of_time.store(true);
      inspection.request_stop();
    }
  });
  auto info = (*session)->inspect_and_remember(source, inspection.get_token());
  // Wakes the sleeping thread early; after the join the flag can no longer change.
  bound.request_stop();
  bound.join();
  // Checked first, so an answer that arrives just as the time runs out is still returned.
  if (info) return std::move(*info);
  if (out_of_time.load()) return std::unexpected(std::string(kTorrentMetadataTimeout));
  return std::unexpected(info.error().text());
}

}  // namespace nuvex::core::manager::core
