#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <thread>
#include <vector>

#include "nuvex-base/concurrency/broadcast.hpp"
#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-base/platform/folder_lock.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-base/platform/keep_awake.hpp"
#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-base/platform/power.hpp"
#include "nuvex-base/platform/wake_timers.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core_end.hpp"
#include "nuvex-core/manager/core/core_error.hpp"
#include "nuvex-core/manager/core/core_event.hpp"
#include "nuvex-core/manager/core/item_patch.hpp"
#include "nuvex-core/manager/core/item_details.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/manager/core/torrent_hashes.hpp"
#include "nuvex-core/manager/core/video_tools.hpp"
#include "nuvex-core/capture/pending_batch.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/capture/sniffed_stream.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/capture/capture_decision.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/probe_outcome.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/capture/torrent_addition.hpp"
#include "nuvex-core/manager/jobs/probe_link.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/start_error.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/output_hooks.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::torrent {
class TorrentSession;
}

namespace nuvex::core::manager::presence {
class ExtensionPresence;
}

namespace nuvex::core::manager::probe_cache {
class VideoProbeCache;
}

namespace nuvex::core::manager::live_settings {
class LiveSettings;
}

namespace nuvex::core::manager::queues {
class QueueLimiters;
}

namespace nuvex::core::manager::capture {
class CaptureFlow;
}

namespace nuvex::core::manager::schedule {
class Schedules;
}

namespace nuvex::core::manager::core {

class Core;

// What an update that closed the program leaves in the data folder for the next start.
inline constexpr std::string_view kResumeAfterRestartFile = "resume-after-restart.json";

// Capacity of the event broadcast: a listener further behind loses the oldest events.
inline constexpr std::size_t kEventSlots = 1024;

// The stop flag of a running clipboard watcher; the watcher ends once it reads true.
using ClipboardStop = std::shared_ptr<std::atomic<bool>>;
// Starts a clipboard watcher that holds only a weak reference to the Core.
using ClipboardWatcherFactory = std::function<ClipboardStop(std::weak_ptr<Core>)>;
// Starts the loopback endpoint for the Core, publishing it in `ipc_json`.
using EndpointStarter = std::function<std::expected<endpoint::IpcServer, std::string>(
    const std::shared_ptr<Core>&, const std::filesystem::path& ipc_json)>;
// The endpoint of a Core that serves no extension requests: `start_ipc_server` with the stand-in
// handler that answers every message as an unknown type, version `kAppVersion`. The programs give
// `capture::start_extension_endpoint` (manager/capture), whose handler answers them.
std::expected<endpoint::IpcServer, std::string> start_loopback_endpoint(const std::shared_ptr<Core>& core,
                                                                        const std::filesystem::path& ipc_json);
// The data folder's lock file: the Core that holds it is the only one running on that folder.
inline constexpr std::string_view kDataFolderLockName = "nuvex.lock";

// The local date and time now.
using LocalClock = std::function<std::chrono::system_clock::time_point()>;

struct CoreOptions {
  std::filesystem::path data_dir;
  bool serve_endpoint = false;
  bool watch_clipboard = false;
  // Where the default download folder of default settings comes from.
  settings::DownloadDirSource download_dir;
  // Seals the secrets of the store's JSON texts.
  std::shared_ptr<const platform::DataProtection> protection;
  const concurrency::Clock* steady_clock = &concurrency::steady_clock();
  LocalClock local_clock = [] { return std::chrono::system_clock::now(); };
  VideoToolsFactory video_tools = no_video_tools;
  // Asked only when `serve_endpoint` is on; none: the endpoint is reported unavailable.
  EndpointStarter start_endpoint = start_loopback_endpoint;
  // Asked only when `watch_clipboard` is on; none: no watcher runs.
  ClipboardWatcherFactory clipboard_watcher;
  // The engine's TLS policy; none: the engine's own builder.
  engine::core::Engine::TlsBuild tls_build;
  // Keeps the computer awake while jobs run; none: the system's (a logind inhibitor).
  std::shared_ptr<platform::KeepAwake> keep_awake;
  // The engine's source kinds with their transfers; none: the program's (HTTP(S) and FTP(S)).
  std::optional<engine::core::SourceKindRegistry> sources;
  // --- Schedules, wake timers and finish actions ---
  // The power actions of finish actions; none: the system's (systemctl, loginctl, shutdown).
  std::shared_ptr<platform::Power> power;
  // The timers that wake the computer before scheduled starts; none: the system's alarms.
  std::shared_ptr<platform::WakeTimers> wake_timers;
  // --- The capture flow's time limits ---
  // The first request of a pending capture's probe.
  std::chrono::nanoseconds capture_probe_limit = std::chrono::seconds(20);
  // The fetch behind a torrent link (its body is held in memory up to torrent_fetch_bytes).
  std::chrono::nanoseconds torrent_fetch_limit = std::chrono::seconds(30);
  std::uint64_t torrent_fetch_bytes = 16 * 1024 * 1024;
  // --- Browser extension requests ---
  // How long a captured download's quick link check may take before the request goes on without
  // it (on `steady_clock`).
  std::chrono::milliseconds link_check_limit = std::chrono::milliseconds(2500);
};

// One entry of the running-jobs map: reserved by a start before its job is launched (no job yet),
// then the job. The generation tells one launch of an item from the next.
struct JobSlot {
  std::uint64_t generation = kNoJob;
  std::optional<jobs::RunningJob> job;
  bool pause_asked = false;  // a pause that came while the job was being launched
};

// Everything behind the state lock.
struct CoreState {
  std::vector<store::Category> categories;
  std::vector<store::Queue> queues;
  std::map<std::string, store::DownloadItem, std::less<>> items;
  std::map<std::string, std::deque<std::uint64_t>, std::less<>> speed_history;
  std::set<std::string, std::less<>> changed_items;
  std::set<std::string, std::less<>> started_queues;
  std::map<std::string, JobSlot, std::less<>> jobs;  // the running jobs, by item id
  std::uint64_t next_generation = kNoJob + 1;
  // The item's slot while it holds that launch; end() once another launch (or none) has it.
  auto launch(std::string_view id, std::uint64_t generation) {
    auto it = jobs.find(id);
    return it != jobs.end() && it->second.generation == generation ? it : jobs.end();
  }
};

// The one download manager of the process, shared by handle.
class Core : public std::enable_shared_from_this<Core> {
 public:
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  // Tells the background tasks to end; they hold the Core only while they work on a message.
  ~Core();
  // The Core's end, told once it has gone whole (core_end.hpp): a holder that drops the last
  // handle waits on it rather than looking for the data folder lock again and again.
  CoreEnd end() const { return end_signal_.watch(); }

  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::shared_ptr<engine::core::Engine>& engine() const { return engine_; }
  const std::shared_ptr<VideoTools>& video_tools() const { return video_tools_; }
  store::Store& store() { return store_; }

  // Sends the event to every current listener; with none it is dropped, silently.
  void emit(CoreEvent event) const { events_.send(std::move(event)); }
  // A listener that sees every event emitted from now on.
  concurrency::BroadcastReceiver<CoreEvent> subscribe() const { return events_.subscribe(); }

  std::optional<store::DownloadItem> item(std::string_view id) const;
  // The ids of the items `pick` accepts, in map order, copied under the state lock and released
  // before the caller acts on them (`pick` runs under the lock: it only reads).
  std::vector<std::string> item_ids_where(const std::function<bool(const store::DownloadItem&)>& pick) const;
  settings::Settings settings() const;
  std::vector<store::Category> categories() const;
  std::vector<store::Queue> queues() const;
  // What a page starts from: every item stably by `addedAt`, the lists, the settings, the stored
  // grabber projects (none when the store fails), the data folder and the pending captures.
  Bootstrap bootstrap();

  std::optional<std::string> extension_version() const;
  std::optional<std::string> extension_install_type() const;
  std::map<std::string, std::int64_t> extension_browsers() const;
  std::int64_t extension_seen() const;
  // Now on the Core's local clock (CoreOptions::local_clock), in milliseconds since the Unix epoch.
  std::int64_t unix_now_ms() const;
  // The running endpoint's port; none before it starts, after a failed start and once stopped.
  std::optional<std::uint16_t> ipc_port() const;
  // The shutdown's endpoint step: takes the endpoint out under its lock and stops it there;
  // "ipc.json" goes when it still holds this run's token. Nothing to do when none runs.
  void stop_endpoint();
  std::optional<std::filesystem::path> ffmpeg_location() const;

  // Starts a clipboard watcher; one already running is told to stop.
  void start_clipboard_watcher();

  // Pushes the current settings into the engine: the global limiter (`speedLimit` while
  // `speedLimiterEnabled`, else none), then the engine configuration.
  void apply_settings();
  // The engine configuration from the current settings; a blank ffmpeg setting takes the ffmpeg
  // the tools check found.
  void sync_engine_config();
  // Asks the video tools where ffmpeg is now, keeps that location and re-syncs the engine.
  void refresh_tools();

  // The receiving side of the job-finished channel, once (the job-finished loop takes it).
  std::optional<concurrency::Receiver<JobFinished>> take_finished_receiver();

  // Settings operations. Updates run one at a time: the patched tree is stored first and only
  // then made current, applied and announced (`settingsChanged`), so a failed write changes
  // nothing. Errors: "invalid settings" (cause: the read error), or the store's message.
  std::expected<settings::Settings, CoreError> update_settings(const json::Value& patch);
  // Turns `downloads.speedLimiterEnabled` over; the new state.
  std::expected<bool, CoreError> toggle_speed_limiter();
  // The export file's text: indented, both secrets masked.
  std::expected<std::string, CoreError> export_settings() const;
  // Applies an export file's text as a patch, keeping the current secrets where the file has them
  // empty or masked and the fields that name programs. Error: "not a VANDU settings file".
  std::expected<settings::Settings, CoreError> import_settings(std::string_view text);

  // Files for the user: the diagnostics archive at `path` (the system's message when it cannot
  // be written) and the download list file's text.
  std::expected<void, CoreError> export_diagnostics(const std::filesystem::path& path) const;
  std::expected<std::string, CoreError> export_list() const;

  // --- Item updates from running jobs -------------------------------------------------------
  // Each changes the item in memory, writes its whole row and emits itemUpdated ("save and
  // announce"), also when nothing changed; an unknown id does nothing and gives none or false.
  // A failed write is logged at error ("persist <id>: <error>"); the change and the event stand.
  // Rows reach the store in the order the changes were made: the store lock is taken first, the
  // state lock inside it only for the change and the copy.

  // finishedAt now; without an error completed (error none, request credentials stripped), with
  // one failed with the text.
  std::optional<store::DownloadItem> finish_item(std::string_view id, std::optional<std::string> error);
  // failed with the text; resume and resumable replaced only when given; finishedAt untouched.
  std::optional<store::DownloadItem> fail_item(std::string_view id, std::string error,
                                               std::optional<json::Value> resume, std::optional<bool> resumable);
  // resume replaced when given; paused unless completed.
  bool mark_item_paused(std::string_view id, std::optional<json::Value> resume);
  // processing with the name (when given, as one file-name component), the final path's folder
  // (when it has one), size = downloaded = `size`, no resume state.
  bool mark_item_processing(std::string_view id, std::optional<std::string> file_name,
                            const std::filesystem::path& final_path, std::uint64_t size);
  // finalUrl, size (only when known) and resumable from the first response.
  bool set_probe_result(std::string_view id, std::string_view final_url, std::optional<std::uint64_t> size,
                        bool resumable);
  bool set_relay_compatible(std::string_view id, bool value);
  // A known true is never turned to false.
  bool note_relay_compatible(std::string_view id, bool value);
  // "infoHash" of a stored request that is an object.
  bool record_torrent_info_hash(std::string_view id, std::string_view info_hash);
  // Names from torrents, the engine and the video tool are stored as one safe file-name component.
  bool set_item_file_name(std::string_view id, std::string_view name);
  bool update_item_file_name(std::string_view id, std::string_view name);
  // The name; with media, the title (when `replace_title`), and the thumbnail and duration where
  // the item has none.
  bool apply_video_info(std::string_view id, std::string_view name, bool replace_title,
                        const video::records::VideoInfo& video);
  // Writes the item's row as it is now, in change order with the operations above (the
  // checkpoint's and the job-finished loop's last write). False for an unknown id or a failed write.
  bool write_item_row(std::string_view id);

  // --- Finished jobs and keep-awake -----------------------------------------------------------
  // Starts the background tasks; the first is the job-finished loop, which settles every
  // JobFinished in the order sent, then the progress task (progress_task.hpp). Called once by
  // start_core.
  void spawn_background();
  // Starts the once-at-start tasks, the last step of start_core: the check of the video tools
  // (`refresh_tools`) and the sweep of downloads whose files were deleted (when
  // `general.removeDeletedFiles` is on).
  void spawn_start_tasks();
  // Settles one job end: drops its running-jobs entry (of that generation), updates keep-awake,
  // records the end on the item (processing, scan, completed or failed with sound and event;
  // paused; failed with sound and event; stopped: nothing) and writes the row once more.
  void handle_job_finished(JobFinished finished);
  // Keep-awake on while the running-jobs map holds an entry, else off; the count is read and
  // applied under one keep-awake lock, so a start and an end never apply stale counts.
  void update_keep_awake();
  // Where jobs send their end.
  const concurrency::Sender<JobFinished>& finished_sender() const { return finished_tx_; }

  // --- Running jobs -----------------------------------------------------------------------------
  // Reserves the item's running-jobs entry for a launch: its new generation, or none when the
  // item already has an entry (one item, one job).
  std::optional<std::uint64_t> reserve_job(std::string_view id);
  // Puts the launched job into the entry of that generation; false (the job is not kept) when the
  // entry is gone or belongs to another launch. A pause asked meanwhile reaches the job now.
  bool install_job(std::string_view id, std::uint64_t generation, jobs::RunningJob job);
  // Drops the entry of that generation (a launch that failed).
  void release_job(std::string_view id, std::uint64_t generation);
  // The item's running job; none when it has none (or its launch is still under way).
  std::optional<jobs::RunningJob> running_job(std::string_view id) const;
  // The number of entries of the running-jobs map (launches under way included), read under the
  // state lock.
  std::size_t running_job_count() const;
  // Starts the job of the item by its kind and returns its handle at once; the job sends one
  // JobFinished with `generation` when it ends. Engine kinds fail with their start errors; video
  // and torrent jobs fail through their end until their runners exist.
  std::expected<jobs::RunningJob, jobs::StartError> launch_job(const store::DownloadItem& item,
                                                               std::uint64_t generation);
  // The queue's shared speed limiter, made on first use at the queue's speed limit.
  std::shared_ptr<engine::core::Limiter> queue_limiter(std::string_view queue_id);

  // --- Item start, pause, resume and redownload (callable from any thread) ----------------------
  // Starts one item now: nothing for a running, completed or trashed item; "unknown item"; else
  // connecting, the job launched and kept (its entry reserved first, so one item has one job).
  std::expected<void, jobs::StartError> start_item(std::string_view id);
  // Starts each item while fewer than `downloads.maxSimultaneous` (0: no limit) are active,
  // queueing the idle, paused and failed rest; a start that fails is logged ("start <id>:
  // <chain>") and leaves the item failed with the chain.
  void start_items(const std::vector<std::string>& ids);
  // Asks running jobs to stop for a pause (their end records it); a queued item without a job
  // becomes paused; every known item is saved and announced.
  void pause_items(const std::vector<std::string>& ids);
  void pause_all();
  void resume_all();
  // Stops a running job for good and waits for its end, deletes the item's file and partial data,
  // resets it (idle, nothing downloaded, out of the trash) and starts it; a failed start leaves the
  // item failed.
  std::expected<void, jobs::StartError> redownload(std::string_view id);

  // --- Item editing -----------------------------------------------------------------------------
  // Applies one patch and saves and announces the item; a running job then gets the speed limit,
  // the connection count as given and, while the item has no final address, its address. Refused:
  // a relocating patch on a running item ("Pause the download before renaming or moving it"), an
  // unknown id ("unknown item"), a `saveDir` that is not an absolute folder. A completed item's
  // file moves with it (never over an existing file: "<target> already exists"); so does the own
  // part file of a stored resume state, whose paths are rewritten, so a renamed or moved paused
  // download resumes and ends under its new name. A failed move changes nothing.
  std::expected<store::DownloadItem, CoreError> update_item(std::string_view id, const ItemPatch& patch);
  // Moves each item to `dir` (its folder already: moved, nothing touched); running, torrent and
  // trashed items stay, as do unfinished ones with data. A failed move is logged at warn ("move
  // <id> to <dir>: <chain>") and stays. Unknown ids count nowhere. The counts (moved, stayed).
  std::pair<std::uint64_t, std::uint64_t> move_to_folder(const std::vector<std::string>& ids,
                                                         const std::filesystem::path& dir);

  // --- New items --------------------------------------------------------------------------------
  // The position after the last item of the queue (none: the items without a queue), trashed
  // items included; 1 for an empty queue.
  std::int64_t next_queue_position(const std::optional<std::string>& queue_id) const;
  // Stores new items in one transaction, keeps them and emits itemsAdded; the store's error
  // otherwise, and nothing is kept.
  std::expected<std::vector<store::DownloadItem>, std::string> insert_new_items(std::vector<store::DownloadItem> items);

  // --- Adding items (nuvex-core/manager/capture/, area nuvex-core-manager-capture) ----------------
  // The one ending of every add path. Each download becomes an idle item (a new id; the kind, file
  // name, category and folder it leaves open chosen; its stored request; the first free position
  // of the mode's queue + its index), all are stored in one transaction, kept and announced
  // (itemsAdded); then `now` hands them to start_items, `later` leaves them, and `queue` marks
  // them queued (saved and announced one by one) when that queue exists and runs. Gives the items
  // as first built (idle); the store's message when the write fails, and then nothing is kept or
  // announced. No state lock is held across a store write or an event.
  std::expected<std::vector<store::DownloadItem>, std::string> add_items(std::vector<capture::NewDownload> downloads,
                                                                         const capture::StartMode& mode);
  // Whether the extension is older than this program (ExtensionPresence::outdated).
  bool extension_outdated() const;

  // --- The capture flow (manager/capture/capture_flow.hpp has the rules) -----------------------
  // Each forwards to the flow; the manager's own callers reach the rest of it through capture().
  capture::CaptureFlow& capture() const { return *capture_; }
  // Streams, batches, torrents, video requests and list files.
  std::expected<store::DownloadItem, std::string> add_stream(const nuvex::core::capture::StreamArgs& args,
                                                             std::optional<std::string> queue_id = std::nullopt);
  nuvex::core::capture::PendingBatch open_batch(std::string title, std::optional<std::string> page_url,
                                                std::vector<nuvex::core::capture::BatchEntry> entries);
  std::expected<nuvex::core::capture::PendingBatch, std::string> batch_from_pattern(std::string_view pattern);
  std::optional<nuvex::core::capture::PendingBatch> get_batch(std::string_view id) const;
  void cancel_batch(std::string_view id);
  std::expected<std::vector<store::DownloadItem>, std::string> confirm_batch(const capture::BatchDecision& decision);
  std::expected<store::DownloadItem, std::string> add_torrent(const capture::TorrentAddition& torrent);
  nuvex::core::capture::PendingVideo open_video_url(std::string page_url, std::optional<std::string> title,
                                                    std::vector<nuvex::core::capture::SniffedStream> streams,
                                                    std::optional<std::string> preselected,
                                                    std::optional<nuvex::core::capture::BrowserContext> context);
  std::optional<nuvex::core::capture::PendingVideo> get_video(std::string_view id) const;
  void cancel_video(std::string_view id);
  std::expected<std::size_t, std::string> import_list(std::string_view text);
  // Pending captures and the add-URL flow.
  nuvex::core::capture::PendingCapture add_url(capture::NewDownload addition, nuvex::core::capture::CaptureSource source,
                                               std::optional<capture::ProbeOutcome> outcome = std::nullopt,
                                               std::optional<std::string> fallback_name = std::nullopt);
  std::optional<nuvex::core::capture::PendingCapture> get_capture(std::string_view id) const;
  void cancel_capture(std::string_view id);
  void reprobe_capture(std::string_view id, std::optional<std::string> username, std::optional<std::string> password);
  std::expected<store::DownloadItem, std::string> confirm_capture(const capture::CaptureDecision& decision);
  std::expected<std::string, std::string> confirm_capture_silently(std::string_view id);
  std::expected<std::vector<store::DownloadItem>, std::string> add_copied_links(const std::vector<std::string>& links);

  // --- Video probes and their cache (probe_video.cpp; the cache in manager/probe_cache/) --------
  // The cache of probes by page address.
  probe_cache::VideoProbeCache& probe_cache() const { return *probe_cache_; }
  // The probe of a page as JSON: a fresh cached one at once; otherwise the video tool's probe,
  // which comes with the video driver: until then the tools' set-up fails ("not available in
  // this build"). Failures are never cached.
  std::expected<json::Value, std::string> probe_video(std::string_view url, const video::records::RequestContext& context);
  // The probe with its choices rebuilt for the current container and preferred codec; the value
  // as it is until the choice builder comes with the video driver. Never fails.
  json::Value refresh_probe_choices(json::Value probe) const;

  // --- The browser extension's presence (manager/presence/) ----------------------------------
  // Forwarded to the presence record (extension_presence.hpp has the rules).
  void mark_extension_seen(std::int64_t now);
  void record_extension_hello(const std::optional<std::string>& browser, const std::optional<std::string>& version,
                              const std::optional<std::string>& install_type, std::int64_t now);
  presence::ExtensionPresence& presence() const { return *presence_; }

  // --- Deleting items and the trash -------------------------------------------------------------
  // Takes items out of the list in the given order, skipping unknown ids. Into the trash (the
  // trash in use, `permanent` off, the item not trashed yet): without `delete_files` its job is
  // asked to pause and the item is trashed with its progress; with them its job is cancelled, its
  // files deleted and its progress reset. For good (otherwise): its job is cancelled, its files
  // deleted with `delete_files`, else only its partial data unless it completed, and its row
  // deleted. The first store failure ends the call with its text; `itemsRemoved` carries the ids
  // removed for good, also then. Never waits for a job.
  std::expected<void, std::string> delete_items(const std::vector<std::string>& ids, bool delete_files,
                                                bool permanent);
  // Puts one item in the trash (an active status becomes paused); `reset` also clears its progress
  // and resume state, and a completed item becomes idle. False for an unknown id.
  bool trash_item(std::string_view id, bool reset);
  // With `general.removeDeletedFiles` on, removes for good the completed items (not trashed, not
  // torrents) whose file is missing from a save folder that can still be read; the number removed.
  std::size_t remove_deleted_files();
  // --- Queues, categories, the queue pump and the shutdown ------------------------------------
  // Every operation takes the state lock only for short reads and changes; items are changed
  // through save and announce ("persist <id>: <error>"), never with the state lock held.

  // Sets the queue running and makes its startable items queued (failed ones too when its
  // schedule retries failed items); with work it is watched for its end, saved and pumped, without
  // it logs "queue has nothing to download", stops again and publishes queueFinished. An unknown id
  // does nothing.
  void start_queue(std::string_view id);
  // Clears the running flag, pauses the queue's active items and turns its queued ones idle.
  void stop_queue(std::string_view id);
  // Writes every queue ("save queue <id>: <error>" on failure, then the next) and publishes
  // queuesChanged with the list.
  void save_queues();
  // Adds the queue (an empty id gets a new one and the position after the last queue) or replaces
  // the one with its id, keeping that one's `builtin` and `running` (a new one is neither);
  // `maxConcurrent` within 1..32, the queue's limiter at its `speedLimit` at once. The list after.
  std::vector<store::Queue> upsert_queue(store::Queue queue);
  // Stops the queue, takes its items out of it and drops it with its limiter. "The main queue
  // cannot be deleted"; a store failure keeps the (stopped) queue. The list afterwards.
  std::expected<std::vector<store::Queue>, CoreError> delete_queue(std::string_view id);
  // Moves the given items of the first one's queue by `delta` places as one block, in the
  // queue's order, and numbers the queue from 1 (only items whose position changes are saved).
  void move_in_queue(const std::vector<std::string>& ids, std::int64_t delta);
  // Puts the items at the end of the queue (none: the items without a queue); idle and paused
  // ones become queued when the queue runs. The next pump starts them.
  void assign_to_queue(const std::vector<std::string>& ids, const std::optional<std::string>& queue_id);
  // Starts waiting items: the queued items of each running queue by position while it has free
  // places, then every other queued item by `addedAt`, through `start_items`. Runs one at a time
  // (the pump lock, taken before the state lock); launches nothing once the shutdown has begun.
  void pump_queues();
  // Adds or replaces the category (an empty id gets a new one, the position count + 100 and,
  // without an icon, "cat-custom"), with its extensions cleaned; the store first, so a failed
  // write changes nothing. The sorted list afterwards.
  std::expected<std::vector<store::Category>, CoreError> upsert_category(store::Category category);
  // Drops the category; its items become "other". "Built-in categories cannot be deleted".
  std::expected<std::vector<store::Category>, CoreError> delete_category(std::string_view id);

  // Stores every running job's resume state and the items changed since the last run, in one
  // transaction under the store lock ("checkpoint failed: <error>").
  void checkpoint_jobs();
  // Brings the Core to a safe stop before the process ends: checkpoint, pause every job, wait up
  // to 20 x 100 ms (the Core's clock) for them to end, checkpoint again, stop the endpoint, let
  // the computer sleep and fold the database's log into its file. From its first step on nothing
  // launches a job any more (`shutting_down`): items that would start stay queued.
  void shutdown();
  bool shutting_down() const { return shutting_down_.load(); }

  // --- Live progress, item details and restore from the trash ---------------------------------
  // The steady clock the background tasks run on (CoreOptions::steady_clock).
  const concurrency::Clock& clock() const { return *clock_; }
  // The progress pass, under the state lock for the whole pass: the JobProgress of every running
  // item; its bytes, known size and live status (connecting, downloading, retrying, processing)
  // copied into the item; its id marked for the next checkpoint; with `sample`, its speed appended
  // to its history (the newest kSpeedHistorySamples kept, never removed here). One `progress`
  // event with every entry; none when nothing runs.
  void publish_progress(bool sample);
  // The details window's record of the item; none for an unknown id. The torrent's live details
  // are asked for after the state lock is released.
  std::optional<ItemDetails> item_details(std::string_view id) const;
  // Takes the items out of the trash, each saved and announced; nothing else of them changes. An
  // unknown id is skipped.
  void restore_items(const std::vector<std::string>& ids);
  // The torrent session once it has been started; none until then.
  std::shared_ptr<torrent::TorrentSession> torrent_session_if_started() const;

  // --- Schedules, wake timers and finish actions (scheduler_task.hpp has the tick) --------------
  // The local date and time now (CoreOptions::local_clock).
  platform::LocalDateTime local_now() const;
  // Starts the finish action and returns at once (actions::PostActions::run): exit, a sound whatever
  // the sound settings, the user's command, or a power action after a 30 s countdown on the Core's
  // clock (`postActionPending`, then `checkpoint_jobs` and the power layer). A new countdown ends
  // the one still waiting.
  void run_post_action(const store::PostAction& action);
  // Ends the waiting power countdown; true when one was waiting.
  bool cancel_post_action();
  // Makes the wake timers the whole set of the queues' next starts (schedule::wake_times): one per
  // enabled, waking schedule, 30 s before its start; an edited, disabled or removed one loses its own.
  void arm_wake_timers();
  // Each queue's id and next start as "%Y-%m-%d %H:%M", or none, in list order.
  std::vector<std::pair<std::string, std::optional<std::string>>> next_schedule_runs() const;
  // --- Restart, torrent start and checkpoints -----------------------------------------------
  // (checkpoint_jobs above; its task in checkpoint_task.hpp.)
  // Reads and deletes kResumeAfterRestartFile (the [id, waiting] pairs an update left): waiting
  // items become queued (saved and announced), the others go to `start_items` in file order
  // ("continuing N download(s) after restart"); completed, trashed and unknown ids are passed
  // over, and a missing or unreadable file does nothing. Called once by start_core.
  void resume_after_restart();
  // The torrent items' info hashes, lower case, by completed or not, trashed ones included.
  TorrentHashes torrent_hashes() const;
  // The torrent session, started when it is not yet running. Until torrents are built in: "start
  // torrent session: torrent downloads are not available in this build".
  std::expected<std::shared_ptr<torrent::TorrentSession>, std::string> torrent_session();
  // When a torrent item outside the trash exists, a task that starts the session and logs a
  // failure at warn ("torrent session failed to start: <error>"). Called once by start_core.
  void spawn_torrent_start();

 private:
  friend void scheduler_tick(Core& core);
  // The tick's finished-queue step: every started queue without work stops running and is
  // reported (saved, "queue finished", `queueFinished`, the queue sound, its finish action, a
  // one-off schedule retired).
  void finish_queues();
  friend std::expected<std::shared_ptr<Core>, std::string> start_core(CoreOptions options);
  struct Parts;
  explicit Core(Parts parts);

  // Save and announce: under the store lock, changes the item under the state lock and copies
  // it, then writes the copy and emits itemUpdated. None for an unknown id.
  std::optional<store::DownloadItem> save_item(std::string_view id,
                                               const std::function<void(store::DownloadItem&)>& change);
  // The completed-job steps: processing, the scan, completed (or failed on a threat), sound, event.
  void settle_completed(const std::string& id, const std::filesystem::path& path, std::uint64_t size);
  // Deleting: asks the item's job (or its launch) to pause, keeping the entry; or takes the entry
  // out and cancels its job; or removes the item from memory and its row, under the store lock.
  void pause_for_trash(std::string_view id);
  void stop_for_removal(std::string_view id);
  std::expected<void, std::string> remove_item_for_good(std::string_view id);
  // The engine download job of an HTTP, FTP (stream off) or HLS, DASH (stream on) item.
  std::expected<jobs::RunningJob, jobs::StartError> start_engine_job(const store::DownloadItem& item, bool stream,
                                                                     std::uint64_t generation);
  // What an engine job tells the item's row before it makes or moves a file (`output_hooks.cpp`).
  engine::core::OutputHooks output_hooks(const std::string& id, std::uint64_t generation);

  // First, so it goes last: the end is told after every other member has gone.
  CoreEndSignal end_signal_;
  // Held for the Core's whole life and given up last, after the store has closed.
  platform::FolderLock data_folder_lock_;
  std::filesystem::path data_dir_;
  concurrency::BroadcastSender<CoreEvent> events_;
  std::shared_ptr<engine::core::Engine> engine_;
  std::shared_ptr<VideoTools> video_tools_;
  concurrency::Sender<JobFinished> finished_tx_;
  store::Store store_;

  mutable std::mutex state_mutex_;  // the state lock
  CoreState state_;

  mutable std::mutex finished_rx_mutex_;  // "job-finished receiver lock"
  std::optional<concurrency::Receiver<JobFinished>> finished_rx_;
  std::unique_ptr<queues::QueueLimiters> queue_limiters_;
  // The capture flow with its pending additions and limits.
  std::unique_ptr<capture::CaptureFlow> capture_;
  mutable std::mutex ipc_mutex_;  // "endpoint lock"
  std::optional<endpoint::IpcServer> ipc_;
  mutable std::mutex clipboard_mutex_;  // "clipboard watcher lock"
  ClipboardStop clipboard_;
  ClipboardWatcherFactory clipboard_factory_;
  // "tools refresh lock": one check of the tools at a time, from its reading to the engine's
  // configuration, so a refresh at start and one asked for meanwhile never apply a stale reading.
  std::mutex tools_refresh_mutex_;
  mutable std::mutex ffmpeg_mutex_;  // the ffmpeg-location lock
  std::optional<std::filesystem::path> ffmpeg_;
  std::unique_ptr<presence::ExtensionPresence> presence_;
  std::unique_ptr<probe_cache::VideoProbeCache> probe_cache_;
  std::unique_ptr<live_settings::LiveSettings> settings_;
  // Held by the queue pump while it fills the queues, taken before the state lock.
  std::mutex pump_mutex_;
  std::shared_ptr<platform::KeepAwake> keep_awake_;
  engine::core::SourceKindRegistry sources_;
  std::mutex keep_awake_mutex_;  // "keep-awake lock", taken before the state lock
  const concurrency::Clock* clock_;  // the Core's monotonic clock (the shutdown's wait, the tasks)
  std::atomic<bool> shutting_down_{false};  // set by the shutdown's first step, never cleared
  std::stop_source background_stop_;  // raised when the Core goes
  // The tasks on the Core's clock (progress, scheduler): each reads the clock until it sees the
  // stop, so the Core goes only after they have ended. Each records the thread it runs on: a task
  // whose own pass let go of the last reference is not awaited (it ends right after).
  struct ClockTask {
    std::optional<concurrency::TaskResult<void>> end;
    std::shared_ptr<std::atomic<std::thread::id>> thread = std::make_shared<std::atomic<std::thread::id>>();
  };
  std::vector<ClockTask> clock_tasks_;
  mutable std::mutex torrent_mutex_;  // "torrent session lock"
  std::shared_ptr<torrent::TorrentSession> torrent_;
  // Last, so it goes first: the finish actions' countdown threads, which reach the Core, end
  // before anything else.
  std::unique_ptr<schedule::Schedules> schedules_;
};

// Starts the Core in its data folder: folder (0700) and `logs`, database, settings, built-in
// categories and queue, interrupted items paused, engine, video tools, extension records, the
// settings applied, then the endpoint and the clipboard watcher when asked for. Errors read
// "create data dir: <cause>", "open database: <cause>", or the store's own.
std::expected<std::shared_ptr<Core>, std::string> start_core(CoreOptions options);

}  // namespace nuvex::core::manager::core
