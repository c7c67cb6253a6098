#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/manager/jobs/connection_row.hpp"
#include "nuvex-core/manager/jobs/job_notice.hpp"
#include "nuvex-core/manager/jobs/live_data.hpp"
#include "nuvex-core/manager/jobs/torrent_status.hpp"
#include "nuvex-core/store/download_item.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-video/progress/ytdlp_progress.hpp"

// The Core's handle of one running item, by kind of job. Every kind holds a shared record that
// the running-jobs map, the job's tasks and the controls share; removing the map entry does not
// stop the job.
namespace nuvex::core::manager::jobs {

// An engine download (HTTP, FTP, HLS, DASH): the engine's job, the notice shown beside its
// progress ("Server allows 3 connections") and its last retry, written by the job's event pump.
class EngineJobEntry {
 public:
  explicit EngineJobEntry(std::shared_ptr<engine::core::JobHandle> job) : job_(std::move(job)) {}

  const std::shared_ptr<engine::core::JobHandle>& job() const { return job_; }
  std::optional<std::string> detail() const;
  // Sets the notice and forgets the last retry.
  void set_detail(std::optional<std::string> text);
  // Remembers a retry announced now on the job's clock, with the bytes the job has.
  void note_retry(std::string reason, std::uint32_t attempt, std::uint32_t limit, std::chrono::nanoseconds delay,
                  std::uint64_t downloaded);
  std::optional<RetryNotice> retry() const;

 private:
  std::shared_ptr<engine::core::JobHandle> job_;
  mutable std::mutex detail_mutex_;  // "job detail lock"
  std::optional<std::string> detail_;
  std::optional<RetryNotice> retry_;
};

// How a video job was asked to stop: pause gives Paused, stop and cancel give Stopped (cancel
// after the work folder is gone).
enum class VideoStopMode : std::uint8_t { None, Pause, Stop, Cancel };

// What the progress view of a video item shows.
struct VideoProgress {
  std::optional<std::uint64_t> total;
  std::optional<double> fraction;
  std::optional<std::uint64_t> eta_secs;
  std::optional<std::string> stage;
  std::uint64_t downloaded = 0;
  std::uint64_t speed = 0;
  store::DownloadStatus status = store::DownloadStatus::connecting;
};

inline constexpr std::string_view kResolvingFormats = "Resolving formats";

// The control of a video job: its cancellation, progress, the engine jobs it started (in start
// order) and the stop mode, each behind its own lock, none held across a wait.
class VideoJobControl {
 public:
  VideoJobControl();

  // Records the mode, asks every listed engine job to stop with the matching reason (pause:
  // pause, stop: abort, cancel: cancel) and wakes the job; returns at once.
  void stop(VideoStopMode mode);

  std::stop_token cancel_token() const { return cancel_.get_token(); }
  bool cancelled() const { return cancel_.stop_requested(); }
  VideoStopMode stop_mode() const;
  VideoProgress progress() const;
  void set_progress(VideoProgress progress);
  void add_engine_job(std::shared_ptr<engine::core::JobHandle> job);
  std::vector<std::shared_ptr<engine::core::JobHandle>> engine_jobs() const;
  // Puts `jobs` in place of the listed ones; when a stop was asked before, they are stopped as it
  // said (a stop between the start of the jobs and their listing reaches them).
  void replace_engine_jobs(std::vector<std::shared_ptr<engine::core::JobHandle>> jobs);
  // Empties the list (a fall back to the video tool: progress, checkpoints and the end no longer
  // see the streams).
  void clear_engine_jobs();
  // The job's task has ended (after its last look at the control); every waiter wakes.
  void mark_ended();
  // Waits until the job's task has ended, so nothing of it still writes into the save folder.
  void wait_ended() const;

  // The stage texts of the job (video_job_stages.cpp); each replaces the text before under the
  // progress lock and changes nothing else unless it says so.
  void set_stage_preparing_tools();  // "Preparing yt-dlp"
  void set_stage_resolving();        // "Resolving formats"
  // Downloading, "yt-dlp: " and the reason the video tool does the work.
  void set_stage_ytdlp(std::string_view reason);
  void set_stage_finding_part();  // "Finding the part"
  void set_stage_streams();       // downloading without a stage text: the streams' own figures
  // Processing at speed 0: "Cutting the part" when a part is cut, else "Muxing with ffmpeg".
  void set_stage_cut_or_mux(bool cutting);
  // The step's label (video_stage_labels.hpp) followed by `suffix`; a stage that is no step of
  // the post-processing changes nothing.
  void set_stage_postprocess(video::progress::YtdlpStage step, std::string_view suffix);
  // Folds one report of the video tool into the progress: Starting shows "Starting"; Downloading
  // sets the figures (a fragment count shows "Fragment I of N", none clears the stage; a total
  // clears the fraction, else the percent gives it within 0..1; the speed truncated, negative
  // and not-a-number 0); a post-processing step is processing at speed 0 under its label;
  // Finished changes nothing.
  void apply_ytdlp_event(const video::progress::YtdlpProgress& event);
  // Under the list lock, to every listed engine job in list order: the connection count (a job
  // that has ended is skipped) and its own limiter's limit (0 = none). Nothing without jobs.
  void set_connections(std::uint8_t count) const;
  void set_speed_limit(std::uint64_t limit) const;

 private:
  std::stop_source cancel_;
  mutable std::mutex progress_mutex_;  // "video progress lock"
  VideoProgress progress_;
  mutable std::mutex list_mutex_;  // "video job list lock"
  std::vector<std::shared_ptr<engine::core::JobHandle>> engine_jobs_;
  mutable std::mutex stop_mutex_;  // "video stop lock"
  VideoStopMode stop_mode_ = VideoStopMode::None;
  mutable std::mutex end_mutex_;  // "video job end lock"
  mutable std::condition_variable end_;
  bool ended_ = false;
};

// The peers of a torrent as the details view last sampled them: bytes received by address, the
// speeds worked out from the sample before, and when it was taken (none before the first).
struct PeerSamples {
  FileSample bytes;
  FileSpeeds speeds;
  std::optional<concurrency::Clock::time_point> at;
};

// The control of a torrent job: its stop token (pause and deletion cancel it), the torrent's info
// hash (empty when unknown), the latest status the torrent job copied from the session (none
// before the first) and the details view's peer samples.
class TorrentJobControl {
 public:
  explicit TorrentJobControl(std::string info_hash) : info_hash_(std::move(info_hash)) {}

  void cancel() { stop_.request_stop(); }
  std::stop_token stop_token() const { return stop_.get_token(); }
  bool cancelled() const { return stop_.stop_requested(); }
  std::string info_hash() const;
  void set_info_hash(std::string hash);
  std::optional<TorrentStatus> status() const;
  void set_status(std::optional<TorrentStatus> status);
  // Runs `body` on the peer samples under the sampling lock.
  template <typename Body>
  auto with_peer_samples(Body&& body) {
    std::lock_guard lock(samples_mutex_);
    return body(samples_);
  }

 private:
  std::stop_source stop_;
  mutable std::mutex hash_mutex_;  // "torrent hash lock"
  std::string info_hash_;
  mutable std::mutex status_mutex_;  // "torrent status lock"
  std::optional<TorrentStatus> status_;
  std::mutex samples_mutex_;  // "torrent sampling lock"
  PeerSamples samples_;
};

namespace running_job {
struct Engine {
  std::shared_ptr<EngineJobEntry> entry;
};
struct Video {
  std::shared_ptr<VideoJobControl> control;
};
struct Task {
  std::shared_ptr<TorrentJobControl> control;
};
}  // namespace running_job

struct RunningJob {
  std::variant<running_job::Engine, running_job::Video, running_job::Task> kind;

  // Asks the job to stop for a pause; its end reports Paused.
  void pause() const;
  // Asks the job to stop for good (a redownload or deletion); its end reports Stopped.
  void cancel() const;
  // The engine job of an engine kind; none for the others.
  std::shared_ptr<engine::core::JobHandle> engine_job() const;

  // Controls of a running job; none waits or fails, none takes the Core's state lock.
  // A new address: an engine job is handed it on a task of its own (a refusal is logged); video
  // and torrent jobs drop it.
  void change_request(const url::Url& address) const;
  // The connection count as given (the engine keeps it within its limits): an engine job, or
  // every engine job of a video job; a torrent job ignores it.
  void set_connections(std::uint8_t count) const;
  // The per-download limit in bytes per second, 0 = none, on the job's own limiter at once (on
  // each engine job's of a video job); a torrent job ignores it.
  void set_speed_limit(std::uint64_t limit) const;
  // One row per transfer segment for the details window: an engine job's segment views in their
  // order, a video job's engine jobs' rows one job after the other, none for a torrent job. Reads
  // snapshots and never waits; a snapshot that cannot be taken gives no rows.
  std::vector<ConnectionRow> connection_details() const;
};

}  // namespace nuvex::core::manager::jobs
