#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/manager/jobs/torrent_status.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-torrent/metainfo/torrent_error.hpp"
#include "nuvex-torrent/metainfo/torrent_info.hpp"

namespace nuvex::torrent {
class TorrentSession;
}

namespace nuvex::core::manager::jobs {

// What a torrent job does with the torrent session, each as the session's operation of the same
// name; tests stand between the job and a real session here.
class TorrentJobSession {
 public:
  virtual ~TorrentJobSession() = default;
  virtual std::expected<std::string, torrent::TorrentError> add_torrent(
      const engine::records::TorrentSource& source, const std::filesystem::path& folder,
      std::optional<std::vector<std::uint64_t>> chosen_files, bool paused, std::stop_token stop) = 0;
  virtual std::optional<TorrentStatus> torrent_status(std::string_view info_hash) const = 0;
  virtual std::optional<torrent::TorrentInfo> torrent_info(std::string_view info_hash) const = 0;
  virtual std::expected<void, torrent::TorrentError> pause(std::string_view info_hash) = 0;
  virtual std::expected<void, torrent::TorrentError> resume(std::string_view info_hash) = 0;
  virtual std::expected<void, torrent::TorrentError> remove(std::string_view info_hash, bool delete_files) = 0;
};

// The application's session as a job's, holding it while the job runs.
std::shared_ptr<TorrentJobSession> job_session_of(std::shared_ptr<torrent::TorrentSession> session);

}  // namespace nuvex::core::manager::jobs
