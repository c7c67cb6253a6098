/*
 * Lets a torrent job work on the real torrent session through an abstract interface. One adapter
 * class passes each operation straight to the session and hands back its answer or error
 * unchanged, adding no lock, retry or check of its own. A factory wraps the session and returns
 * only the interface, so job code needs no session header.
 */
#include "nuvex-core/manager/jobs/torrent_job_session.hpp"

#include <utility>

#include "nuvex-torrent/session/torrent_session.hpp"

namespace nuvex::core::manager::jobs {

namespace {

class SessionOfJob final : public TorrentJobSession {
 public:
  explicit SessionOfJob(std::shared_ptr<torrent::TorrentSession> session) : session_(std::move(session)) {}

  std::expected<std::string, torrent::TorrentError> add_torrent(const engine::records::TorrentSource& source,
                                                                const std::filesystem::path& folder,
                                                                std::optional<std::vector<std::uint64_t>> chosen_files,
                                                                bool paused, std::stop_token stop) override {
    return session_->add_torrent(source, folder, std::move(chosen_files), paused, std::move(stop));
  }
  std::optional<TorrentStatus> torrent_status(std::string_view info_hash) const override {
    return session_->torrent_status(info_hash);
  }
  std::optional<torrent::TorrentInfo> torrent_info(std::string_view info_hash) const override {
    return session_->torrent_info(info_hash);
  }
  std::expected<void, torrent::TorrentError> pause(std::string_view info_hash) override { return session_->pause(info_hash); }
  std::expected<void, torrent::TorrentError> resume(std::string_view info_hash) override { return session_->resume(info_hash); }
  std::expected<void, torrent::TorrentError> remove(std::string_view info_hash, bool delete_files) override {
    return session_->remove(info_hash, delete_files);
  }

 private:
  // Shared ownership keeps the session alive as long as an adapter refers to it. It must not be
  // null, since the operations dereference it unchecked.
  std::shared_ptr<torrent::TorrentSession> session_;
};

}  // namespace

// Each call makes a new adapter, but adapters made from the same pointer act on the same torrents.
std::shared_ptr<TorrentJobSession> job_session_of(std::shared_ptr<torrent::TorrentSession> session) {
  return std::make_shared<SessionOfJob>(std::move(session));
}

}  // namespace nuvex::core::manager::jobs
