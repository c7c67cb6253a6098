#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/torrent_job_session.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-torrent/metainfo/torrent_info.hpp"

// The job of a torrent item: the torrent goes into the application's one torrent session (or is
// resumed there), is watched every 500 ms until it is complete, and then leaves the session with
// its files kept.
namespace nuvex::core::manager::jobs {

// What the job asks of the download manager.
class TorrentJobHost {
 public:
  virtual ~TorrentJobHost() = default;
  // The shared session, started on first use; the error's text ("start torrent session: ...").
  virtual std::expected<std::shared_ptr<TorrentJobSession>, std::string> torrent_session() = 0;
  // Stores the hash in the item's request; stores and announces the item's new name.
  virtual void record_torrent_info_hash(std::string_view id, std::string_view info_hash) = 0;
  virtual void set_item_file_name(std::string_view id, std::string_view name) = 0;
};

// How often the torrent is looked at, and how long it may be missing from the session once it is
// watched before the item fails.
inline constexpr auto kTorrentPoll = std::chrono::milliseconds(500);
inline constexpr auto kTorrentGoneGrace = std::chrono::seconds(5);

namespace torrent_job_end {
// The content (the one file, or the torrent's folder) and the torrent's size.
struct Completed {
  std::filesystem::path path;
  std::uint64_t size = 0;
};
// The control's stop token ended the job (a pause or a deletion).
struct Stopped {};
}  // namespace torrent_job_end

// The end of a torrent job, or the failure's text ("message: cause: ...").
using TorrentJobResult = std::expected<std::variant<torrent_job_end::Completed, torrent_job_end::Stopped>, std::string>;

// Where a completed torrent's content lies in the save folder: by its metainfo (the one file, or
// the torrent's folder), else the name (the status's, or the item's) as one safe component.
std::filesystem::path torrent_content_path(const std::filesystem::path& save_dir,
                                           const std::optional<torrent::TorrentInfo>& info, std::string_view name);

// Runs the job of `item` (the launch copy; it is never read again from the manager) to its end on
// the calling thread. Stops are seen while the torrent is being added and between two polls; the
// poll pause and the grace for a missing torrent are read on `clock`.
TorrentJobResult run_torrent_job(TorrentJobHost& host, store::DownloadItem item, TorrentJobControl& control,
                                 const concurrency::Clock& clock);

}  // namespace nuvex::core::manager::jobs
