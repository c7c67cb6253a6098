#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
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
#include <thread>
#include <utility>
#include <vector>

#include "nuvex-base/concurrency/broadcast.hpp"
#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-base/platform/folder_lock.hpp"
#include "nuvex-base/platform/keep_awake.hpp"
#include "nuvex-base/platform/local_time.hpp"
#include "nuvex-base/platform/power.hpp"
#include "nuvex-base/platform/wake_timers.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_end.hpp"
#include "nuvex-core/manager/core/core_event.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/media_fields.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/manager/core/torrent_hashes.hpp"
#include "nuvex-core/manager/items/item_table.hpp"
#include "nuvex-core/manager/jobs/job_table.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/start_error.hpp"
#include "nuvex-core/manager/probe_cache/probe_locks.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/schedule.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/output_hooks.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::torrent {
class TorrentSession;
}

namespace nuvex::video::service {
class VideoTools;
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

// The Core's insides, for the manager's own files and its tests only (scripts/check-includes
// keeps it so): its state and locks, and the operations the manager runs on itself (the item
// updates from running jobs, the running-jobs map, the background tasks) that the facade does not
// offer.
namespace nuvex::core::manager::core {

// What an update that closed the program leaves in the data folder for the next start.
inline constexpr std::string_view kResumeAfterRestartFile = "resume-after-restart.json";

namespace detail {

// Everything behind the state lock: the items, the running jobs and the queues with their
// categories. One lock for the three, because the queue pump, a start and a deletion read them
// together in one step.
struct CoreState {
  std::vector<store::Category> categories;
  std::vector<store::Queue> queues;
  std::set<std::string, std::less<>> started_queues;
  items::ItemTable items;
  jobs::JobTable jobs;
  // The stop flag of each running grabber project's current crawl, by project id.
  std::map<std::string, std::shared_ptr<std::atomic<bool>>, std::less<>> running_grabbers;
};

// What start_core has opened and loaded for a new Core.
struct CoreParts {
  std::filesystem::path data_dir;
  std::shared_ptr<engine::core::Engine> engine;
  std::shared_ptr<video::service::VideoTools> video_tools;
  store::Store store;
  CoreState state;
  settings::Settings settings;
  ClipboardWatcherFactory clipboard_factory;
  std::pair<concurrency::Sender<JobFinished>, concurrency::Receiver<JobFinished>> finished;
  std::shared_ptr<const platform::DataProtection> protection;
  settings::DownloadDirSource download_dir;
  std::shared_ptr<platform::KeepAwake> keep_awake;
  std::shared_ptr<const platform::Environment> user_environment;
  engine::core::SourceKindRegistry sources;
  const concurrency::Clock* clock = &concurrency::steady_clock();
  LocalClock local_clock;
  std::shared_ptr<platform::Power> power;
  std::shared_ptr<platform::WakeTimers> wake_timers;
  std::chrono::nanoseconds capture_probe_limit;
  std::chrono::nanoseconds torrent_fetch_limit;
  std::uint64_t torrent_fetch_bytes = 0;
  std::chrono::milliseconds link_check_limit;
  std::vector<std::string> grabber_hosts;
  torrent::SessionOptions torrent_session;
  std::chrono::milliseconds torrent_stop_bound;
  platform::FolderLock data_folder_lock;
};

// The Core's private members behind its one pointer, and the operations on them that only the
// manager calls. Owned by its Core, whose life it shares: `core_` is always that Core.
struct CoreMembers {
  // Takes what it keeps of `parts`; the Core makes the components from the rest.
  CoreMembers(Core& core, CoreParts& parts);
  CoreMembers(const CoreMembers&) = delete;
  CoreMembers& operator=(const CoreMembers&) = delete;

  const std::shared_ptr<video::service::VideoTools>& video_tools() const { return video_tools_; }
  // The shutdown's endpoint step: takes the endpoint out under its lock and stops it there;
  // "ipc.json" goes when it still holds this run's token. Nothing to do when none runs.
  void stop_endpoint();
  std::optional<std::filesystem::path> ffmpeg_location() const;

  // Starts a clipboard watcher; one already running is told to stop. The factory's error when
  // the new one could not be started (the old one then runs on).
  std::expected<void, std::string> start_clipboard_watcher();

  // Pushes the current settings into the running parts: the global limiter (`global_rate`), the
  // engine configuration, the video tools' configuration, and a started torrent session's limits
  // and trackers.
  void apply_settings();
  // The engine configuration from the current settings; a blank ffmpeg setting takes the ffmpeg
  // the tools check found.
  void sync_engine_config();
  // Asks the video tools for the status of the four tools (their versions read, or cached),
  // keeps where ffmpeg is now and re-syncs the engine. The shutdown ends a version probe still
  // running (the location is still taken).
  void refresh_tools();

  // The receiving side of the job-finished channel, once (the job-finished loop takes it).
  std::optional<concurrency::Receiver<JobFinished>> take_finished_receiver();

  // --- Item updates from running jobs -------------------------------------------------------
  // Each saves and announces the item like the facade's finish_item and mark_item_processing
  // (core.hpp has the rules of the write and its order); an unknown id does nothing and gives
  // none or false.

  // failed with the text; resume and resumable replaced only when given; finishedAt untouched.
  std::optional<store::DownloadItem> fail_item(std::string_view id, std::string error,
                                               std::optional<json::Value> resume, std::optional<bool> resumable);
  // resume replaced when given; paused unless completed.
  bool mark_item_paused(std::string_view id, std::optional<json::Value> resume);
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
  // (Core::reserve_job, install_job, running_job and running_job_count are the facade's.)
  // Drops the entry of that generation (a launch that failed).
  void release_job(std::string_view id, std::uint64_t generation);
  // Starts the job of the item by its kind and returns its handle at once; the job sends one
  // JobFinished with `generation` when it ends. Engine kinds fail with their start errors; video
  // and torrent jobs only when their thread cannot start, else through their end.
  std::expected<jobs::RunningJob, jobs::StartError> launch_job(const store::DownloadItem& item,
                                                               std::uint64_t generation);
  // The queue's shared speed limiter, made on first use at the queue's speed limit.
  std::shared_ptr<engine::core::Limiter> queue_limiter(std::string_view queue_id);
  // One stream job of an accelerated video download (start_video_job.cpp): an engine download
  // with the queue's limiter when `queue_id` names one.
  std::shared_ptr<engine::core::JobHandle> start_stream_job(engine::records::DownloadRequest request,
                                                            std::optional<engine::records::ResumeState> saved,
                                                            const std::optional<std::string>& queue_id);

  // --- Item start -------------------------------------------------------------------------------
  // Starts one item now: nothing for a running, completed or trashed item; "unknown item"; else
  // connecting, the job launched and kept (its entry reserved first, so one item has one job).
  std::expected<void, jobs::StartError> start_item(std::string_view id);

  // --- Queues and the shutdown ------------------------------------------------------------------
  // Writes every queue ("save queue <id>: <error>" on failure, then the next) and publishes
  // queuesChanged with the list.
  void save_queues();
  bool shutting_down() const { return shutting_down_.load(); }
  // The tick's finished-queue step: every started queue without work stops running and is
  // reported (saved, "queue finished", `queueFinished`, the queue sound, its finish action, a
  // one-off schedule retired).
  void finish_queues();

  // --- Torrents, schedules and finish actions ---------------------------------------------------
  // The torrent session once it has been started; none until then.
  std::shared_ptr<torrent::TorrentSession> torrent_session_if_started() const;
  // The local date and time now (CoreOptions::local_clock).
  platform::LocalDateTime local_now() const;
  // Starts the finish action and returns at once (actions::PostActions::run): exit, a sound whatever
  // the sound settings, the user's command, or a power action after a 30 s countdown on the Core's
  // clock (`postActionPending`, then `checkpoint_jobs` and the power layer). A new countdown ends
  // the one still waiting.
  void run_post_action(const store::PostAction& action);
  // Reads and deletes kResumeAfterRestartFile (the [id, waiting] pairs an update left): waiting
  // items become queued (saved and announced), the others go to `start_items` in file order
  // ("continuing N download(s) after restart"); completed, trashed and unknown ids are passed
  // over, and a missing or unreadable file does nothing. Called once by start_core.
  void resume_after_restart();
  // The torrent items' info hashes, lower case, by completed or not, trashed ones included.
  TorrentHashes torrent_hashes() const;
  // The torrent session, started when it is not yet running ("torrent-session" in the data
  // folder, pruned by `keep_saved_torrent` over `torrent_hashes`): one start at a time behind the
  // start gate; callers that came meanwhile share its session, and a failed start leaves the cell
  // empty for the next call. Every call then applies the settings' rate limit and trackers.
  // Errors: "create torrent state dir: ..." or "start torrent session: ...".
  std::expected<std::shared_ptr<torrent::TorrentSession>, std::string> torrent_session();
  // The hashes of unfinished torrent items without a running job (or a launch under way): what
  // a freshly started session pauses.
  std::vector<std::string> idle_torrent_hashes() const;
  // The torrent settings step of apply_settings: the limit both ways and the cleaned trackers,
  // only when the session runs.
  void apply_torrent_settings(const settings::Settings& current) const;
  // Shutdown's torrent step: stops a started session, waiting at most `torrent_stop_bound`.
  void stop_torrent_session();
  // When a torrent item outside the trash exists, a task that starts the session and logs a
  // failure at warn ("torrent session failed to start: <error>"). Called once by start_core.
  void spawn_torrent_start();

  // --- Saving items, deleting and engine jobs ---------------------------------------------------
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
  const platform::Environment& user_environment() const { return *user_environment_; }
  // The engine download job of an HTTP, FTP (stream off) or HLS, DASH (stream on) item.
  std::expected<jobs::RunningJob, jobs::StartError> start_engine_job(const store::DownloadItem& item, bool stream,
                                                                     std::uint64_t generation);
  // The torrent job of a torrent item on its thread "nuvex-tor-job" (jobs/torrent_job.hpp): it
  // holds the Core weakly, and ends Completed, Paused (no resume data) or Failed (resumable).
  std::expected<jobs::RunningJob, jobs::StartError> start_torrent_job(const store::DownloadItem& item,
                                                                      std::uint64_t generation);
  // The video job of a video item on its thread "nuvex-video-job" (jobs/video_job.hpp), holding
  // the Core; it ends with the end its stop mode or its download gives.
  std::expected<jobs::RunningJob, jobs::StartError> start_video_job(const store::DownloadItem& item,
                                                                    std::uint64_t generation);
  // What an engine job tells the item's row before it makes or moves a file (`output_hooks.cpp`).
  engine::core::OutputHooks output_hooks(const std::string& id, std::uint64_t generation);

  // The Core these members belong to.
  Core& core_;
  // First of the members, so it goes last: the end is told after every other member has gone.
  CoreEndSignal end_signal_;
  // Held for the Core's whole life and given up last, after the store has closed.
  platform::FolderLock data_folder_lock_;
  std::filesystem::path data_dir_;
  concurrency::BroadcastSender<CoreEvent> events_;
  // Subscribed before the Core's work begins, until the program's reactor takes it.
  mutable std::mutex start_listener_mutex_;  // "start listener lock"
  mutable std::optional<concurrency::BroadcastReceiver<CoreEvent>> start_listener_;
  std::shared_ptr<engine::core::Engine> engine_;
  std::shared_ptr<video::service::VideoTools> video_tools_;
  concurrency::Sender<JobFinished> finished_tx_;
  store::Store store_;

  mutable std::mutex state_mutex_;  // the state lock
  CoreState state_;
  // Job ends taken from the jobs table whose item is not yet recorded (under the state lock): the
  // shutdown waits for them too, so it never returns between a job's removal and its paused row.
  std::size_t ends_being_recorded_ = 0;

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
  std::stop_source tools_stop_;  // raised by the shutdown: version probes and installs still running end
  std::stop_source inspect_stop_;  // raised by the shutdown: a torrent inspection still waiting ends
  std::unique_ptr<presence::ExtensionPresence> presence_;
  std::unique_ptr<probe_cache::VideoProbeCache> probe_cache_;
  // One probe of a page address at a time (Core::probe_video); never taken with the state lock.
  probe_cache::ProbeLocks probe_locks_;
  std::unique_ptr<live_settings::LiveSettings> settings_;
  // Held by the queue pump while it fills the queues, taken before the state lock.
  std::mutex pump_mutex_;
  std::shared_ptr<platform::KeepAwake> keep_awake_;
  std::shared_ptr<const platform::Environment> user_environment_;  // the trash's folders, the hub's variables
  engine::core::SourceKindRegistry sources_;
  std::mutex keep_awake_mutex_;             // "keep-awake lock", taken before the state lock
  const concurrency::Clock* clock_;         // the Core's monotonic clock (the shutdown's wait, the tasks)
  std::atomic<bool> shutting_down_{false};  // set by the shutdown's first step, never cleared
  // Whether the user was told in this run that a scan they asked for did not run.
  std::atomic<bool> scan_failure_told_{false};
  std::stop_source background_stop_;        // raised when the Core goes
  // The tasks on the Core's clock (progress, scheduler): each reads the clock until it sees the
  // stop, so the Core goes only after they have ended. Each records the thread it runs on: a task
  // whose own pass let go of the last reference is not awaited (it ends right after).
  struct ClockTask {
    std::optional<concurrency::TaskResult<void>> end;
    std::shared_ptr<std::atomic<std::thread::id>> thread = std::make_shared<std::atomic<std::thread::id>>();
  };
  std::vector<ClockTask> clock_tasks_;
  // "grabber projects lock": a run's start (row and map entry), its end (the check that the entry is
  // still its own, the save and the removal) and a deletion (row and entry) each happen whole, so
  // an earlier run's end never overwrites a later run or brings a deleted project back. Taken
  // before the state lock and the store's.
  std::mutex grabber_mutex_;
  // Host names of the grabber's requests answered from this list (CoreOptions::grabber_hosts).
  std::vector<std::string> grabber_hosts_;
  mutable std::mutex torrent_mutex_;  // "torrent session lock" (a leaf)
  std::shared_ptr<torrent::TorrentSession> torrent_;
  // "torrent start gate": held by the one caller that starts the session, taken before the
  // session lock and never with the state lock.
  std::mutex torrent_gate_;
  torrent::SessionOptions torrent_options_;
  std::chrono::milliseconds torrent_stop_bound_;
  // The media jobs of the tools window with their cancels and reserved output names.
  MediaFields media_;
  // Last, so it goes first: the finish actions' countdown threads, which reach the Core, end
  // before anything else.
  std::unique_ptr<schedule::Schedules> schedules_;
};

inline CoreMembers& members(Core& core) { return *core.m_; }
inline const CoreMembers& members(const Core& core) { return *core.m_; }

}  // namespace detail

}  // namespace nuvex::core::manager::core
