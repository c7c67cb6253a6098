#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/capture/pending_batch.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/capture/sniffed_stream.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/capture/batch_probe_tasks.hpp"
#include "nuvex-core/manager/capture/capture_decision.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/pending_additions.hpp"
#include "nuvex-core/manager/capture/probe_outcome.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/capture/torrent_addition.hpp"
#include "nuvex-core/manager/jobs/probe_link.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-core/store/rows.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::manager::capture {

struct VideoDecision;

// The capture flow's limits (from CoreOptions).
struct CaptureLimits {
  // The first request of a pending capture's probe.
  std::chrono::nanoseconds probe;
  // The fetch behind a torrent link; its body is held in memory up to torrent_fetch_bytes.
  std::chrono::nanoseconds torrent_fetch;
  std::uint64_t torrent_fetch_bytes = 0;
  // A captured download's quick link check (on the Core's steady clock).
  std::chrono::milliseconds link_check;
};

// The capture flow: the additions that wait for a window's answer (pending captures, batches and
// video requests), the probes and fetches behind them and every add path, each ending in
// Core::add_items. Owned by the Core, which it reaches only through the Core's public operations
// (settings, categories, events, the engine and clock, add_items, item changes); it holds no lock
// of its own but the pending additions' leaf lock, never across a call into the Core.
//
// The background tasks (a capture's probe, a torrent link's hand-off) run on detached threads
// holding the Core, so the flow with it, only while they work; none waits for the network with a
// lock held.
class CaptureFlow {
 public:
  // Header only, like its table: the Core (manager/core) makes and ends the flow without
  // depending on this area's library.
  CaptureFlow(core::Core& core, CaptureLimits limits) : core_(core), limits_(limits) {}
  CaptureFlow(const CaptureFlow&) = delete;
  CaptureFlow& operator=(const CaptureFlow&) = delete;

  const CaptureLimits& limits() const { return limits_; }
  // Every pending capture, by id (the bootstrap's).
  std::vector<nuvex::core::capture::PendingCapture> pending_captures() const { return pending_.captures(); }
  // Changes one pending capture's entry in place under the pending additions lock (the archive
  // peek's listing and fetches); false when it is gone. `change` touches only the entry.
  bool change_capture_entry(std::string_view id, const std::function<void(CaptureEntry&)>& change) {
    return pending_.change_capture(id, change);
  }

  // --- Pending captures and the add-URL flow ---------------------------------------------------
  // Sorts one link: a model-hub repository address opens the model window (openModel), a video-site
  // page (not from the browser) a video request, a torrent link the torrent hand-off; each gives a
  // stub that is not stored. Anything else becomes a pending capture with its proposed name,
  // category and folder, announced (captureRequested) and, for HTTP and FTP, probed in the
  // background (or given the prefilled outcome at once). Never waits for the network.
  nuvex::core::capture::PendingCapture add_url(NewDownload addition, nuvex::core::capture::CaptureSource source,
                                               std::optional<ProbeOutcome> outcome = std::nullopt,
                                               std::optional<std::string> fallback_name = std::nullopt);
  // Applies a probe's outcome to the capture (a gone capture drops it) and announces it
  // (captureUpdated).
  void apply_capture_probe(std::string_view id, const ProbeOutcome& outcome, const settings::Settings& settings);
  // The folder category_save_dir gives for the category with that id under these settings.
  std::filesystem::path category_folder(const settings::Settings& settings, std::string_view category_id) const;
  // The torrent hand-off on its own task: a magnet link goes to the torrent window (or is added in
  // the mode), a fetched .torrent body is kept and opened (or added); anything else becomes an
  // ordinary capture (or download).
  void open_torrent_link(NewDownload addition, nuvex::core::capture::CaptureSource source,
                         std::optional<StartMode> mode);
  std::optional<nuvex::core::capture::PendingCapture> get_capture(std::string_view id) const;
  // Drops the capture; its running probe then finds nothing. An unknown id does nothing.
  void cancel_capture(std::string_view id);
  // Probes the capture again (with a user name: new credentials, the ZIP listing dropped).
  void reprobe_capture(std::string_view id, std::optional<std::string> username, std::optional<std::string> password);
  // Takes the capture out ("capture expired" when it is not there) and adds its download with the
  // window's choices; a probed final address and resumable flag are put on the item afterwards.
  std::expected<store::DownloadItem, std::string> confirm_capture(const CaptureDecision& decision);
  // confirm_capture with the capture's proposals, started now, renaming on a conflict; the file name.
  std::expected<std::string, std::string> confirm_capture_silently(std::string_view id);
  // Copied links: video-site pages go to video requests, the rest are added in one call, unstarted.
  std::expected<std::vector<store::DownloadItem>, std::string> add_copied_links(const std::vector<std::string>& links);
  // Whether a captured download falls into a category of its own: the addition's file name as given
  // (an empty one stays empty), else the server's name from an answered check, else the address's
  // name, picked over the categories; anything but "other" is categorized.
  bool is_categorized(const NewDownload& download, const jobs::LinkCheck& check) const;

  // --- Streams, batches, torrents, video requests and list files -------------------------------
  // Adds one sniffed stream at once: "hls"/"dash" fix its kind, else the address does; an HLS or
  // DASH stream is named by the title (else the address) without ".m3u8"/".mpd", sanitized, plus
  // ".mp4"; another by the title with a media extension, else by the address. Started now, or put
  // in the queue when one is given. "nothing added", or the error of add_items.
  std::expected<store::DownloadItem, std::string> add_stream(const nuvex::core::capture::StreamArgs& args,
                                                             std::optional<std::string> queue_id = std::nullopt);
  // Keeps a list of found links for the batch window: empty names from the addresses, empty
  // categories from the names, each address once (its first entry); stored under a new id and
  // announced (batchRequested). Never fails; an empty list is a batch too.
  nuvex::core::capture::PendingBatch open_batch(std::string title, std::optional<std::string> page_url,
                                                std::vector<nuvex::core::capture::BatchEntry> entries);
  // The addresses of an address pattern as a batch titled "Batch download"; the pattern's error
  // stores and announces nothing.
  std::expected<nuvex::core::capture::PendingBatch, std::string> batch_from_pattern(std::string_view pattern);
  std::optional<nuvex::core::capture::PendingBatch> get_batch(std::string_view id) const;
  // Starts the probes of the batch's sizes once per batch (start_batch_probe), when a window shows
  // it: the `get_batch` command. Nothing for an unknown batch.
  void probe_batch_sizes(std::string_view id);
  void cancel_batch(std::string_view id);
  // Puts a probed size on the batch's entries of that address that have none and announces the
  // batch (batchUpdated); nothing for a gone batch or an address with its size.
  void take_batch_size(std::string_view id, std::string_view url, std::uint64_t size);

  // Takes the batch out (a second answer: "batch expired") and adds its picked entries in the
  // batch's order in one add_items call: a typed name (trimmed, sanitized) that differs renames
  // the entry and picks its category anew; no referrer of its own takes the batch's page.
  std::expected<std::vector<store::DownloadItem>, std::string> confirm_batch(const BatchDecision& decision);
  // Adds one torrent item: the category when it exists (else "other"), the address (a link, or
  // "torrent:" + the name for file bytes) and the stored request {"onlyFiles", "source"}.
  std::expected<store::DownloadItem, std::string> add_torrent(const TorrentAddition& torrent);
  // Keeps a media page for the video window under a new id and announces it (videoRequested).
  nuvex::core::capture::PendingVideo open_video_url(std::string page_url, std::optional<std::string> title,
                                                    std::vector<nuvex::core::capture::SniffedStream> streams,
                                                    std::optional<std::string> preselected,
                                                    std::optional<nuvex::core::capture::BrowserContext> context);
  std::optional<nuvex::core::capture::PendingVideo> get_video(std::string_view id) const;
  std::optional<nuvex::core::capture::PendingVideo> video_for_page(std::string_view page_url) const;
  void cancel_video(std::string_view id);
  // The video window's answer (confirm_video.cpp): the pending request taken out (its cookies,
  // user agent and page as the context when the answer has none); one video download (its section
  // fitted to the duration, a typed name over the template's) or one per playlist entry
  // (numbered with video.numberPlaylistVideos; one at a time into "One at a time", made or set to
  // one download, started for `now`, unless a queue is given). The items added, or add_items's
  // error.
  std::expected<std::vector<store::DownloadItem>, std::string> confirm_video(const VideoDecision& decision);
  // Adds the downloads of a list file's text (an exported list, or one address a line) as new,
  // unstarted items in one call: address, file name, description ("" when absent) and the folder
  // when it is absolute without ".." (else the category's). The number added; the store's message.
  std::expected<std::size_t, std::string> import_list(std::string_view text);

 private:
  // The probe of one pending capture, on its task: its addition copied from the table (a capture
  // gone by then ends the task), probe_link within limits().probe, then apply_capture_probe.
  void run_capture_probe(const std::string& id);
  // Starts run_capture_probe on a detached task holding the Core ("nuvex-cap-probe"); a thread
  // that cannot start is logged and the capture stays probing.
  void start_capture_probe(std::string id);
  // Probes the sizes of one pending batch on a detached task ("nuvex-batch-probe", batch_probe.cpp):
  // the http(s) entries without a size, copied at the start, one after the other with probe_link
  // within limits().probe; each size an answer gives goes to take_batch_size. The task holds the
  // Core only between its probes, so the Core's end abandons a probe under way and waits for the
  // task (BatchProbeTasks); a batch gone (its window answered) ends it; a failed probe leaves the
  // size unknown; a thread that cannot start is logged.
  void start_batch_probe(std::string id);
  // The torrent hand-off behind a link, on its task: a magnet link is opened (openTorrent) or added
  // in the mode; otherwise the body is fetched (at most torrent_fetch_bytes within torrent_fetch)
  // and, when it is a bencoded torrent, kept and opened or added; anything else is logged ("no
  // torrent behind the link, downloading it as a file: <reason>") and becomes an http capture (no
  // mode) or download (a mode).
  void run_torrent_link(NewDownload addition, nuvex::core::capture::CaptureSource source,
                        std::optional<StartMode> mode);

  // The folder of the category with that id among these categories (category_folder's rule).
  static std::filesystem::path folder_among(const std::vector<store::Category>& categories,
                                            const settings::Settings& settings, std::string_view category_id);

  core::Core& core_;
  const CaptureLimits limits_;
  // In memory only, until the window confirms or cancels them.
  PendingAdditions pending_;
  // Last, so it goes first: the batch probes end before the rest of the flow.
  BatchProbeTasks batch_probes_;
};

}  // namespace nuvex::core::manager::capture
