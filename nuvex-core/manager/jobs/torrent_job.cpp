#include "nuvex-core/manager/jobs/torrent_job.hpp"

#include <optional>
#include <system_error>
#include <vector>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/capture/torrent_link.hpp"
#include "nuvex-core/manager/jobs/stored_edits.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-torrent/metainfo/info_hash.hpp"
#include "nuvex-torrent/metainfo/path_component.hpp"

namespace nuvex::core::manager::jobs {

namespace {

using engine::records::TorrentSource;

// The torrent's source: the request's "source", else a torrent link in the item's address.
std::expected<TorrentSource, std::string> source_of(const store::DownloadItem& item) {
  if (const json::Object* request = stored_request_object(item)) {
    auto it = request->find(engine::records::torrent_source_key);
    if (it != request->end() && !it->second.is_null()) {
      auto source = TorrentSource::from_value(it->second);
      if (!source) return std::unexpected("unreadable torrent source: " + source.error().message());
      return std::move(*source);
    }
  }
  if (capture::is_torrent_link(item.url)) {
    return TorrentSource(engine::records::torrent_source::Url{std::string(text::trim(item.url))});
  }
  return std::unexpected("missing torrent source");
}

// The chosen file indices of "onlyFiles"; none (every file) for anything but an array of
// non-negative integers.
std::optional<std::vector<std::uint64_t>> chosen_files_of(const store::DownloadItem& item) {
  const json::Object* request = stored_request_object(item);
  if (request == nullptr) return std::nullopt;
  auto it = request->find("onlyFiles");
  if (it == request->end()) return std::nullopt;
  const json::Array* list = it->second.as_array();
  if (list == nullptr) return std::nullopt;
  std::vector<std::uint64_t> chosen;
  chosen.reserve(list->size());
  for (const json::Value& element : *list) {
    const std::uint64_t* index = element.as_u64();
    if (index == nullptr) return std::nullopt;
    chosen.push_back(*index);
  }
  return chosen;
}

bool session_holds(const TorrentJobSession& session, const std::string& hash) {
  return torrent::parse_info_hash(hash).has_value() && session.torrent_status(hash).has_value();
}

// A name the item keeps only until the torrent tells its own: none (stored as the file-name
// fallback "download"), or the magnet link itself.
bool placeholder_name(const std::string& name) {
  return name.empty() || name == engine::naming::kFallbackName || name.starts_with("magnet");
}

torrent_job_end::Completed complete(TorrentJobSession& session, const store::DownloadItem& item,
                                    const TorrentStatus& status, const std::string& hash, TorrentJobControl& control) {
  std::filesystem::path path =
      torrent_content_path(item.save_dir, session.torrent_info(hash), status.name.value_or(item.file_name));
  // The torrent does not go on seeding: it leaves the session with its files.
  if (!session.remove(hash, false)) (void)session.pause(hash);
  control.set_info_hash(std::string());
  return {std::move(path), status.total};
}

}  // namespace

std::filesystem::path torrent_content_path(const std::filesystem::path& save_dir,
                                           const std::optional<torrent::TorrentInfo>& info, std::string_view name) {
  if (info) return torrent::push_torrent_path_component(save_dir, *info);
  // Without the metainfo the name alone places the content, as one safe folder name: a name from
  // outside ("../x") never points out of the save folder.
  torrent::TorrentInfo named;
  named.name = std::string(name);
  return torrent::push_torrent_path_component(save_dir, named);
}

TorrentJobResult run_torrent_job(TorrentJobHost& host, store::DownloadItem item, TorrentJobControl& control,
                                 const concurrency::Clock& clock) {
  auto started = host.torrent_session();
  if (!started) return std::unexpected(started.error());
  TorrentJobSession& session = **started;
  const std::stop_token stop = control.stop_token();

  std::string hash = control.info_hash();
  if (!hash.empty() && session_holds(session, hash)) {
    if (auto resumed = session.resume(hash); !resumed) return std::unexpected(resumed.error().text());
  } else {
    auto source = source_of(item);
    if (!source) return std::unexpected(source.error());
    std::optional<std::vector<std::uint64_t>> chosen = chosen_files_of(item);
    std::error_code ec;
    std::filesystem::create_directories(item.save_dir, ec);
    if (ec) return std::unexpected(ec.message());
    auto added = session.add_torrent(*source, item.save_dir, std::move(chosen), false, stop);
    // A stop while adding wins over the add's own answer: the add was abandoned.
    if (stop.stop_requested() && !added) return torrent_job_end::Stopped{};
    if (!added) return std::unexpected(added.error().text());
    hash = std::move(*added);
    host.record_torrent_info_hash(item.id, hash);
  }
  control.set_info_hash(hash);
  const concurrency::Clock::time_point watched_from = clock.now();

  while (true) {
    if (std::optional<TorrentStatus> status = session.torrent_status(hash)) {
      if (status->name && placeholder_name(item.file_name)) {
        // Once: the job's copy takes the name too, so the next poll finds a real one.
        host.set_item_file_name(item.id, *status->name);
        item.file_name = *status->name;
      }
      if (status->finished) return complete(session, item, *status, hash, control);
      if (status->state == TorrentState::Error) return std::unexpected(status->error.value_or("torrent error"));
      control.set_status(std::move(status));
    } else if (clock.now() - watched_from > kTorrentGoneGrace && !session_holds(session, hash)) {
      return std::unexpected("the torrent was removed");
    }
    if (!concurrency::sleep_for(clock, kTorrentPoll, stop)) {
      (void)session.pause(hash);
      return torrent_job_end::Stopped{};
    }
  }
}

}  // namespace nuvex::core::manager::jobs
