#include <fmt/format.h>

#include <atomic>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/capture/kept_torrent_file.hpp"
#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/jobs/capture_request.hpp"
#include "nuvex-engine/http/small_fetch.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::core::manager::capture {

namespace {

namespace capture_rules = nuvex::core::capture;
namespace records = engine::records;
using core::kLogTarget;

// A bencoded dictionary holding an info key, as BitTorrent metainfo files are.
bool is_torrent_body(std::string_view body) {
  return body.size() > 5 && body.front() == 'd' && body.find("4:info") != std::string_view::npos;
}

std::string torrent_name(std::string_view name) {
  std::string clean = engine::naming::sanitize_file_name(name);
  for (std::string_view end : {".torrent", ".TORRENT"}) {
    if (clean.size() > end.size() && clean.ends_with(end)) {
      clean.resize(clean.size() - end.size());
      break;
    }
  }
  return clean;
}

// The body behind the link within the flow's limits, or why there is none.
std::expected<engine::http::SmallFile, std::string> fetch_torrent(const core::Core& core, const CaptureLimits& limits,
                                                                  const NewDownload& addition,
                                                                  const settings::Settings& settings) {
  auto request = jobs::request_for_capture(link_record(addition, addition.file_name), settings);
  if (!request) return std::unexpected(std::string("Invalid address"));
  std::stop_source stop;
  std::atomic<bool> timed_out{false};
  const concurrency::Clock& clock = core.clock();
  const auto deadline = clock.now() + std::chrono::duration_cast<concurrency::Clock::duration>(limits.torrent_fetch);
  auto watcher = concurrency::spawn_scoped("torrent deadline", kLogTarget, [&](std::stop_token own) {
    if (concurrency::sleep_until(clock, deadline, own)) {
      timed_out.store(true);
      stop.request_stop();
    }
  });
  if (!watcher) return std::unexpected(watcher.error().message);
  auto fetched = engine::http::fetch_small(*core.engine(), *request, limits.torrent_fetch_bytes, stop.get_token());
  watcher->request_stop();
  (void)watcher->wait();
  if (timed_out.load()) return std::unexpected(std::string("the server did not answer in time"));
  if (!fetched) return std::unexpected(records::short_text(fetched.error()));
  return std::move(*fetched);
}

// Adds the torrent with only its source, name and mode, logging a failure under `failure`.
void add_logged(CaptureFlow& flow, records::TorrentSource source, std::string name, const StartMode& mode,
                std::string_view failure) {
  TorrentAddition torrent;
  torrent.source = std::move(source);
  torrent.name = std::move(name);
  torrent.mode = mode;
  if (auto added = flow.add_torrent(torrent); !added) {
    log::error(kLogTarget, fmt::format("{}: {}", failure, added.error()));
  }
}

}  // namespace

void CaptureFlow::open_torrent_link(NewDownload addition, capture_rules::CaptureSource source,
                                    std::optional<StartMode> mode) {
  // The task holds the Core, and with it this flow, until the hand-off is done.
  auto task = concurrency::spawn_detached(
      "nuvex-torrent", kLogTarget,
      [held = core_.shared_from_this(), addition = std::move(addition), source, mode]() mutable {
        const std::shared_ptr<core::Core> working = std::move(held);
        working->capture().run_torrent_link(std::move(addition), source, std::move(mode));
      });
  if (!task) log::error(kLogTarget, "torrent hand-off not started", {{"error", task.error().message}});
}

void CaptureFlow::run_torrent_link(NewDownload addition, capture_rules::CaptureSource source,
                                   std::optional<StartMode> mode) {
  const std::string address(text::trim(addition.url));
  if (text::ascii_lower(address).starts_with("magnet:")) {
    if (!mode) {
      core_.emit(core::event::OpenTorrent{address});
    } else {
      add_logged(*this, records::torrent_source::Url{address}, "magnet", *mode, "could not add the magnet link");
    }
    return;
  }
  const std::string name = addition.file_name ? *addition.file_name : capture_rules::file_name_from_url(address);
  auto fetched = fetch_torrent(core_, limits_, addition, core_.settings());
  std::string reason;
  if (fetched && is_torrent_body(fetched->body)) {
    const std::vector<std::uint8_t> bytes(fetched->body.begin(), fetched->body.end());
    if (!mode) {
      auto kept = capture_rules::keep_torrent_file(name, bytes);
      if (!kept) {
        log::error(kLogTarget, fmt::format("could not keep the .torrent file: {}", kept.error()));
        return;
      }
      core_.emit(core::event::OpenTorrent{kept->string()});
    } else {
      add_logged(*this, records::torrent_source::File{bytes}, torrent_name(name), *mode, "could not add the torrent");
    }
    return;
  }
  reason = fetched ? fmt::format("the link gave {} instead of a torrent", fetched->content_type.value_or("something else"))
                   : fetched.error();
  log::info(kLogTarget, fmt::format("no torrent behind the link, downloading it as a file: {}", reason));
  addition.kind = records::DownloadKind::http;
  if (!mode) {
    (void)add_url(std::move(addition), source, std::nullopt, std::nullopt);
    return;
  }
  std::vector<NewDownload> downloads;
  downloads.push_back(std::move(addition));
  if (auto added = core_.add_items(std::move(downloads), *mode); !added) {
    log::error(kLogTarget, fmt::format("could not add the download: {}", added.error()));
  }
}

}  // namespace nuvex::core::manager::capture
