#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvex-base/concurrency/broadcast.hpp"
#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/concurrency/wait_error.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-core/capture/pending_batch.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/capture/sniffed_stream.hpp"
#include "nuvex-core/manager/capture/probe_outcome.hpp"
#include "nuvex-core/manager/core/core_end.hpp"
#include "nuvex-core/manager/core/core_error.hpp"
#include "nuvex-core/manager/core/core_event.hpp"
#include "nuvex-core/manager/jobs/start_error.hpp"
#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-core/store/rows.hpp"
#include "nuvex-video/errors/video_error.hpp"

// The facade of the download manager: what the commands, the shell, the tools and the benchmarks
// call. What starts a Core is in core_options.hpp; the Core's insides (its state, its locks and
// the operations only the manager runs) are in detail/core_members.hpp.

namespace nuvex::concurrency {
class Clock;
}

namespace nuvex::engine::records {
struct TorrentSource;
}

namespace nuvex::torrent {
struct TorrentInfo;
}

namespace nuvex::engine::core {
class Engine;
}

namespace nuvex::video::records {
struct RequestContext;
}

namespace nuvex::video::service {
class VideoTools;
}

namespace nuvex::core::store {
class Store;
}

namespace nuvex::core::grabber {
struct GrabberConfig;
}
namespace nuvex::platform {
class Environment;
}

namespace nuvex::core::manager::jobs {
struct RunningJob;
}

namespace nuvex::core::manager::capture {
class CaptureFlow;
struct BatchDecision;
struct CaptureDecision;
struct NewDownload;
struct StartMode;
struct HfContext;
struct HfPresentArgs;
struct HfPresence;
struct AddModel;
struct TorrentAddition;
struct VideoDecision;
}  // namespace nuvex::core::manager::capture

namespace nuvex::core::manager::presence {
class ExtensionPresence;
}

namespace nuvex::core::manager::peek {
enum class PeekError : std::uint8_t;
struct ZipListing;
}  // namespace nuvex::core::manager::peek

namespace nuvex::core::manager::probe_cache {
class VideoProbeCache;
}

namespace nuvex::core::manager::core {

class Core;
struct ZipEntryView;
struct Bootstrap;
struct CoreOptions;
struct ItemDetails;
struct ItemPatch;

namespace detail {
struct CoreMembers;
struct CoreParts;
// The Core's insides (detail/core_members.hpp), for the manager's own files and its tests.
CoreMembers& members(Core& core);
const CoreMembers& members(const Core& core);
}  // namespace detail

// The one download manager of the process, shared by handle.
class Core : public std::enable_shared_from_this<Core> {
 public:
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
  // Tells the background tasks to end; they hold the Core only while they work on a message.
  ~Core();
  // The Core's end, told once it has gone whole (core_end.hpp): a holder that drops the last
  // handle waits on it rather than looking for the data folder lock again and again.
  CoreEnd end() const;

  const std::filesystem::path& data_dir() const;
  const std::shared_ptr<engine::core::Engine>& engine() const;
  store::Store& store();

  // Sends the event to every current listener; with none it is dropped, silently.
  void emit(CoreEvent event) const;
  // A listener that sees every event emitted from now on.
  concurrency::BroadcastReceiver<CoreEvent> subscribe() const;
  // For the program's one reactor: the first call gives a listener subscribed before the Core
  // began its work, so it also sees what came while the program was still setting up (a browser's
  // capture through the endpoint, a resumed download's state); later calls subscribe from now on.
  concurrency::BroadcastReceiver<CoreEvent> subscribe_from_start() const;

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

  // --- Item updates from running jobs (the others in detail/core_members.hpp) -----------------
  // Each changes the item in memory, writes its whole row and emits itemUpdated ("save and
  // announce"), also when nothing changed; an unknown id does nothing and gives none or false.
  // A failed write is logged at error ("persist <id>: <error>"); the change and the event stand.
  // Rows reach the store in the order the changes were made: the store lock is taken first, the
  // state lock inside it only for the change and the copy.

  // finishedAt now; without an error completed (error none, request credentials stripped), with
  // one failed with the text.
  std::optional<store::DownloadItem> finish_item(std::string_view id, std::optional<std::string> error);
  // processing with the name (when given, as one file-name component), the final path's folder
  // (when it has one), size = downloaded = `size`, no resume state.
  bool mark_item_processing(std::string_view id, std::optional<std::string> file_name,
                            const std::filesystem::path& final_path, std::uint64_t size);

  // --- Running jobs -----------------------------------------------------------------------------
  // Reserves the item's running-jobs entry for a launch: its new generation, or none when the
  // item already has an entry (one item, one job).
  std::optional<std::uint64_t> reserve_job(std::string_view id);
  // Puts the launched job into the entry of that generation; false (the job is not kept) when the
  // entry is gone or belongs to another launch. A pause asked meanwhile reaches the job now.
  bool install_job(std::string_view id, std::uint64_t generation, jobs::RunningJob job);
  // The item's running job; none when it has none (or its launch is still under way).
  std::optional<jobs::RunningJob> running_job(std::string_view id) const;
  // The number of entries of the running-jobs map (launches under way included), read under the
  // state lock.
  std::size_t running_job_count() const;

  // --- Item start, pause, resume and redownload (callable from any thread) ----------------------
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
  // --- The model window (manager/capture/hub_model.cpp) -----------------------------------------
  // Where model files go and where the hub's endpoint and token come from (never the token).
  capture::HfContext hf_context() const;
  // Which of the files are in the list already (an item neither failed nor trashed has the file's
  // hub address) or else on disk under the folder with exactly their size. Reads the disk after
  // letting go of the state lock; "unusual repository id: …" for an id that is no owner/name.
  std::expected<capture::HfPresence, std::string> hf_present(const capture::HfPresentArgs& args) const;
  // One download per file (small files first), with the given start mode, or else into the model
  // queue "Hugging Face", made (last, two at a time) when missing, then started. Nothing is added
  // for an unusual id or a file path that would leave the folder ("unusual file name: …").
  // Gives the number added.
  std::expected<std::size_t, std::string> hf_add(capture::AddModel model);
  // The user's variables and folders the Core was given (CoreOptions::user_environment).
  const platform::Environment& user_environment() const;

  // Whether the extension is older than this program (ExtensionPresence::outdated).
  bool extension_outdated() const;

  // --- Site-grabber projects (nuvex-core/manager/grab/, area nuvex-core-grab) -------------------
  // Writes the project's row (the given id or a new one; the name when not blank, else the start
  // URL's host, else "Grabber project"; empty running results; now) and starts its crawl and
  // grab task, raising the flag of an earlier run of the same id. The store's message on failure,
  // and then nothing runs. Emits no event: the run reports through `grabber` events.
  std::expected<store::GrabberProject, std::string> start_grabber(std::optional<std::string> project_id,
                                                                  std::string name, grabber::GrabberConfig config);
  // Raises the stop flag of the project's running crawl; nothing when none runs.
  void stop_grabber(std::string_view project_id);
  // Stops the project's crawl, forgets the run and deletes the row (the store's message on
  // failure). The run's end then writes nothing back.
  std::expected<void, std::string> delete_grabber_project(std::string_view project_id);
  // Adds the project's found files whose URLs are among `urls`, in found order, through add_items
  // with the mode: into `save_dir` (with `keep_structure` under host and folder path), with the
  // project's cookies and basic login only on the start URL's site. "unknown grabber project".
  std::expected<std::vector<store::DownloadItem>, std::string> download_grabbed(
      std::string_view project_id, const std::vector<std::string>& urls, std::optional<std::filesystem::path> save_dir,
      bool keep_structure, const capture::StartMode& mode);

  // --- The capture flow (manager/capture/capture_flow.hpp has the rules) -----------------------
  // Each forwards to the flow; the manager's own callers reach the rest of it through capture().
  capture::CaptureFlow& capture() const;
  // Streams, batches, torrents, video requests and list files.
  std::expected<store::DownloadItem, std::string> add_stream(const nuvex::core::capture::StreamArgs& args,
                                                             std::optional<std::string> queue_id = std::nullopt);
  nuvex::core::capture::PendingBatch open_batch(std::string title, std::optional<std::string> page_url,
                                                std::vector<nuvex::core::capture::BatchEntry> entries);
  std::expected<nuvex::core::capture::PendingBatch, std::string> batch_from_pattern(std::string_view pattern);
  std::optional<nuvex::core::capture::PendingBatch> get_batch(std::string_view id) const;
  // The sizes of a shown batch, probed in the background (CaptureFlow::probe_batch_sizes).
  void probe_batch_sizes(std::string_view id);
  void cancel_batch(std::string_view id);
  std::expected<std::vector<store::DownloadItem>, std::string> confirm_batch(const capture::BatchDecision& decision);
  std::expected<store::DownloadItem, std::string> add_torrent(const capture::TorrentAddition& torrent);
  // A torrent's name, hash and files through the torrent session (started on first use), a
  // link's answer kept under its text for the add that follows. A magnet waits for a peer to
  // send its metadata for at most kTorrentMetadataBound on the Core's clock ("no peer sent this
  // torrent's metadata within 5 minutes"); the shutdown's first step ends the wait. Errors are
  // the whole chain ("start torrent session: ...", the engine's reason).
  std::expected<torrent::TorrentInfo, std::string> inspect_torrent(const engine::records::TorrentSource& source);
  nuvex::core::capture::PendingVideo open_video_url(std::string page_url, std::optional<std::string> title,
                                                    std::vector<nuvex::core::capture::SniffedStream> streams,
                                                    std::optional<std::string> preselected,
                                                    std::optional<nuvex::core::capture::BrowserContext> context);
  std::optional<nuvex::core::capture::PendingVideo> get_video(std::string_view id) const;
  void cancel_video(std::string_view id);
  // The video window's answer: one video download or one per playlist entry (CaptureFlow::confirm_video).
  std::expected<std::vector<store::DownloadItem>, std::string> confirm_video(const capture::VideoDecision& decision);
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

  // --- The archive peek of a pending capture (manager/peek/, area nuvex-core-peek) -----------
  // The capture's kept listing (a new reference; null when none is kept), or `cancelled` when no
  // pending capture has the id.
  std::expected<std::shared_ptr<const peek::ZipListing>, peek::PeekError> capture_zip_listing(std::string_view id) const;
  // The files of the capture's ZIP archive: the kept listing, else one read from the server by
  // ranges under a deadline of 30 s on clock() and kept with the capture (the first kept stays).
  // Blocks the caller.
  std::expected<std::vector<ZipEntryView>, peek::PeekError> zip_contents(std::string_view id);
  // Saves the entry at `index` of the capture's archive alone into `dir` (listing it first when
  // nothing is kept), with zipProgress at most every 250 ms and the antivirus scan; the saved
  // file's path. A newer call for the same index, cancel_zip_file or the capture's end stops it
  // (`cancelled`, its part file removed). Blocks the caller.
  std::expected<std::filesystem::path, peek::PeekError> extract_zip_file(std::string_view id, std::uint32_t index,
                                                                         const std::filesystem::path& dir);
  // Stops the capture's running fetch of `index`; nothing for an unknown capture or index.
  void cancel_zip_file(std::string_view id, std::uint32_t index);

  // --- Video probes and their cache (probe_video.cpp; the cache in manager/probe_cache/) --------
  // The cache of probes by page address.
  probe_cache::VideoProbeCache& probe_cache() const;
  // The probe of a page as JSON: a fresh cached one at once (no tool looked at); otherwise, one
  // probe of the address at a time (a waiter takes the value the one before stored): the tools
  // prepared when yt-dlp is missing, a system copy too old or deno missing, then the video tool's
  // probe, kept in the cache. Failures are never cached; their message is the user's text. The
  // shutdown ends a probe still running.
  std::expected<json::Value, std::string> probe_video(std::string_view url, const video::records::RequestContext& context);
  // Makes yt-dlp, deno, ffmpeg and ffprobe usable: nothing when they are (a system yt-dlp new
  // enough, ffmpeg as VideoTools::ffmpeg_needs_install says); else the set-up run with its
  // `toolsProgress` events and, after a success, the tools check. A failed run still succeeds when
  // yt-dlp and deno are found (warning "<failures>; using the yt-dlp that is there"); else its
  // failures ("yt-dlp: ...; deno: ..."). `cancel` or the shutdown ends a running install.
  std::expected<void, std::string> prepare_video_tools(std::stop_token cancel = {});
  // What the video tool is told about a page: from the pending video request of exactly that
  // address, its cookies and user agent with the page as referrer; none pending: nothing.
  video::records::RequestContext video_request_context(std::string_view page_url) const;
  // A video probe with its choices rebuilt for the settings' container and the video tools'
  // preferred codec, as the probe writer writes it (an array form comes back as an object, keys
  // the probe does not know are gone). Anything else (a playlist, a value that does not read as a
  // probe, a failed write) is the value itself. Never fails, logs nothing.
  json::Value refresh_probe_choices(json::Value probe) const;

  // --- The browser extension's presence (manager/presence/) ----------------------------------
  // Forwarded to the presence record (extension_presence.hpp has the rules).
  void mark_extension_seen(std::int64_t now);
  void record_extension_hello(const std::optional<std::string>& browser, const std::optional<std::string>& version,
                              const std::optional<std::string>& install_type, std::int64_t now);
  presence::ExtensionPresence& presence() const;

  // --- Deleting items and the trash -------------------------------------------------------------
  // Takes items out of the list in the given order, skipping unknown ids. Into the trash (the
  // trash in use, `permanent` off, the item not trashed yet): without `delete_files` its job is
  // asked to pause and the item is trashed with its progress; with them its job is cancelled, its
  // files deleted and its progress reset. For good (otherwise): its job is cancelled, its files
  // deleted with `delete_files`, else only its partial data unless it completed, and its row
  // deleted. The first store failure ends the call with its text; `itemsRemoved` carries the ids
  // removed for good, also then. Never waits for a job.
  // With the trash in use, "delete with files" moves each finished file to the desktop's trash
  // (`placement::trash_item_files`); a file no trash can take is deleted for good.
  std::expected<void, std::string> delete_items(const std::vector<std::string>& ids, bool delete_files,
                                                bool permanent);
  // The ids, in the given order, of the items whose finished file is there while no desktop trash
  // can take it (deleting their files deletes it for good); unknown ids are skipped.
  std::vector<std::string> items_without_trash(const std::vector<std::string>& ids) const;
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
  // The same for the running jobs of `ids` alone, with the changed items only when `changed_rows`
  // (the checkpoint task's paced run).
  void checkpoint_jobs(const std::vector<std::string>& ids, bool changed_rows);
  // The running jobs' item ids with their items' bytes now.
  std::vector<std::pair<std::string, std::uint64_t>> running_bytes() const;
  // Brings the Core to a safe stop before the process ends: checkpoint, pause every job, wait up
  // to 20 x 100 ms (the Core's clock) for them to end, checkpoint again, stop the endpoint, let
  // the computer sleep and fold the database's log into its file. From its first step on nothing
  // launches a job any more: items that would start stay queued.
  void shutdown();
  // The update's hand-over: the unfinished items outside the trash (queued, connecting,
  // downloading, retrying or processing) as [id, queued] pairs in `resume-after-restart.json`
  // (a failure to write is logged), then `shutdown()`. The next start continues them.
  void shutdown_for_restart();
  // Those pairs, read under the state lock.
  std::vector<std::pair<std::string, bool>> unfinished_items() const;

  // --- Live progress, item details and restore from the trash ---------------------------------
  // The steady clock the background tasks run on (CoreOptions::steady_clock).
  const concurrency::Clock& clock() const;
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

  // --- Media jobs of the tools window (media_jobs.cpp; the records in nuvex-core/media/records/) ----
  // The job list, the cancels and the reserved output names each have their own short lock ("media
  // job list lock", "media cancels lock", "media reserved outputs lock"): never two at once, none
  // while an event is emitted. Every change of a job emits `mediaJob` with a copy of its record once
  // the list lock is let go, and gives that copy back; an unknown id changes and emits nothing and
  // gives none. Times are unix_now_ms().

  // The video tools the media jobs convert, shrink and inspect with.
  const std::shared_ptr<video::service::VideoTools>& video_tools() const;
  // Keeps a created job's cancel signal under its id, then appends the job to the list, where at
  // most kKeptFinishedMediaJobs finished jobs stay: beyond them the oldest finished ones go
  // (unfinished jobs never). Emits nothing.
  static constexpr std::size_t kKeptFinishedMediaJobs = 50;
  void add_media_job(media::MediaJob job, media::MediaCancel cancel);
  // Fires the job's cancel signal (MediaStop::cancelled); nothing for an unknown or ended job.
  void media_cancel(std::string_view id) const;
  // Drops the finished jobs (done, failed, cancelled) and gives a copy of the rest, in order.
  std::vector<media::MediaJob> media_clear();
  // Drops the job's cancel signal once its task has ended.
  void forget_media_cancel(std::string_view id);
  // Fires every job's cancel signal with MediaStop::shutdown, so no job waits on or runs past the
  // end of the program.
  void cancel_media_jobs_for_shutdown();
  // A copy of the list, in creation order.
  std::vector<media::MediaJob> media_jobs() const;
  // The job's cancel signal; none for an unknown id.
  std::optional<media::MediaCancel> media_cancel_signal(std::string_view id) const;
  // preparing, startedAt now.
  std::optional<media::MediaJob> media_job_preparing(std::string_view id);
  // running, the output, progress 0.
  std::optional<media::MediaJob> media_job_running(std::string_view id, const std::filesystem::path& output);
  // A ZIP job's start: running, startedAt now, the output, its file name as `name` (empty when it
  // has none), progress 0.
  std::optional<media::MediaJob> start_media_job(std::string_view id, const std::filesystem::path& output);
  // Only a running job takes the progress (none too) and the retrying flag; any known job is
  // emitted, changed or not.
  std::optional<media::MediaJob> media_job_progress(std::string_view id, std::optional<double> progress, bool retrying);
  // The end: finishedAt now, retrying false; a success is done with progress 1, its path and size;
  // Cancelled is cancelled and any other error failed, both with progress null, the failed one with
  // the problem of classify_ffmpeg_failure (for `extension`, the first input's in lower case) and
  // the error's message as detail.
  std::optional<media::MediaJob> finish_media_job(
      std::string_view id, const std::expected<media::MediaJobOutcome, video::errors::VideoError>& result,
      std::string_view extension);
  // Claims an output name: the wanted path, else its first free "stem (N).ext" form, free on disk
  // and among the claimed names (placement::unique_output_path), kept claimed until released.
  // None when every name up to N = 9999 is taken.
  std::optional<std::filesystem::path> reserve_media_output(const std::filesystem::path& wanted);
  void release_media_output(const std::filesystem::path& path);
  // The media lock, held by the one convert or shrink job that runs; waiters are served in
  // arrival order, a stop while waiting gives its error.
  std::expected<concurrency::BytePermit, concurrency::WaitError> lock_media(std::stop_token stop = {});
  // How many jobs wait for the media lock now.
  std::size_t media_lock_waiters() const;

  // --- Schedules, wake timers and finish actions (scheduler_task.hpp has the tick) --------------
  // Ends the waiting power countdown; true when one was waiting.
  bool cancel_post_action();
  // Makes the wake timers the whole set of the queues' next starts (schedule::wake_times): one per
  // enabled, waking schedule, 30 s before its start; an edited, disabled or removed one loses its own.
  void arm_wake_timers();
  // Whether the system lets this program set the wake timers (without the capability for them a
  // schedule's `wake` cannot wake the computer).
  bool wake_timers_allowed() const;
  // Each queue's id and next start as "%Y-%m-%d %H:%M", or none, in list order.
  std::vector<std::pair<std::string, std::optional<std::string>>> next_schedule_runs() const;

 private:
  friend std::expected<std::shared_ptr<Core>, std::string> start_core(CoreOptions options);
  friend detail::CoreMembers& detail::members(Core& core);
  friend const detail::CoreMembers& detail::members(const Core& core);
  explicit Core(detail::CoreParts parts);

  // Everything else of the Core: its state, its locks, its components and its tasks.
  std::unique_ptr<detail::CoreMembers> m_;
};

// Starts the Core in its data folder: folder (0700) and `logs`, database, settings, built-in
// categories and queue, interrupted items paused, engine, video tools, extension records, the
// settings applied, then the endpoint and the clipboard watcher when asked for. Errors read
// "create data dir: <cause>", "open database: <cause>", or the store's own.
std::expected<std::shared_ptr<Core>, std::string> start_core(CoreOptions options);

}  // namespace nuvex::core::manager::core
