/*
 * Passes pause, stop and cancel requests on to whichever kind of job an item runs, and keeps the
 * values that the job's tasks and its observers share. RunningJob looks at its variant and
 * forwards to the engine job, the video control or the torrent control. The shared values sit
 * behind separate mutexes and the locked getters return copies, so a reader holds no lock while it
 * uses the result. A video stop is recorded before it is sent out, which lets a job list installed
 * later still honour it.
 */
#include "nuvex-core/manager/jobs/running_job.hpp"

#include <utility>

namespace nuvex::core::manager::jobs {

namespace {

// Stop and None both leave the switch and give Abort. Without a default label the compiler can
// warn about a mode added later.
engine::core::StopReason reason_for(VideoStopMode mode) {
  switch (mode) {
    case VideoStopMode::Pause:
      return engine::core::StopReason::Pause;
    case VideoStopMode::Cancel:
      return engine::core::StopReason::Cancel;
    case VideoStopMode::Stop:
    case VideoStopMode::None:
      break;
  }
  return engine::core::StopReason::Abort;
}

}  // namespace

std::optional<std::string> EngineJobEntry::detail() const {
  std::lock_guard lock(detail_mutex_);
  return detail_;
}

void EngineJobEntry::set_detail(std::optional<std::string> text) {
  std::lock_guard lock(detail_mutex_);
  detail_ = std::move(text);
  // A notice and a retry displace each other: this drops the retry, note_retry drops the notice,
  // so at most one is set. Passing nullopt clears both.
  retry_.reset();
}

void EngineJobEntry::note_retry(std::string reason, std::uint32_t attempt, std::uint32_t limit,
                                std::chrono::nanoseconds delay, std::uint64_t downloaded) {
  // The delay becomes a time point on the job's own clock, so the record stays right however late
  // it is read.
  const auto next = job_->clock().now() + std::chrono::duration_cast<concurrency::Clock::duration>(delay);
  std::lock_guard lock(detail_mutex_);
  detail_.reset();
  retry_ = RetryNotice{std::move(reason), attempt, limit, next, downloaded};
}

std::optional<RetryNotice> EngineJobEntry::retry() const {
  std::lock_guard lock(detail_mutex_);
  return retry_;
}

VideoJobControl::VideoJobControl() { progress_.stage = std::string(kResolvingFormats); }

void VideoJobControl::stop(VideoStopMode mode) {
  {
    // The mode is stored before the list is read, while replace_engine_jobs stores the list before
    // it reads the mode. However the two overlap, at least one sees the other's write, so new jobs
    // get the stop, perhaps twice.
    std::lock_guard lock(stop_mutex_);
    stop_mode_ = mode;
  }
  for (const auto& job : engine_jobs()) job->stop(reason_for(mode));
  // Requested last, so whoever the token wakes already finds the mode in stop_mode().
  cancel_.request_stop();
}

VideoStopMode VideoJobControl::stop_mode() const {
  std::lock_guard lock(stop_mutex_);
  return stop_mode_;
}

VideoProgress VideoJobControl::progress() const {
  std::lock_guard lock(progress_mutex_);
  return progress_;
}

void VideoJobControl::set_progress(VideoProgress progress) {
  std::lock_guard lock(progress_mutex_);
  progress_ = std::move(progress);
}

void VideoJobControl::add_engine_job(std::shared_ptr<engine::core::JobHandle> job) {
  std::lock_guard lock(list_mutex_);
  engine_jobs_.push_back(std::move(job));
}

std::vector<std::shared_ptr<engine::core::JobHandle>> VideoJobControl::engine_jobs() const {
  std::lock_guard lock(list_mutex_);
  return engine_jobs_;
}

void VideoJobControl::replace_engine_jobs(std::vector<std::shared_ptr<engine::core::JobHandle>> jobs) {
  {
    std::lock_guard lock(list_mutex_);
    // Copied, not moved: the loop below still walks `jobs` after the lock is released.
    engine_jobs_ = jobs;
  }
  // A stop that came before the list held these jobs did not reach them: it does now.
  const VideoStopMode mode = stop_mode();
  if (mode == VideoStopMode::None) return;
  for (const auto& job : jobs) job->stop(reason_for(mode));
}

void VideoJobControl::clear_engine_jobs() {
  std::lock_guard lock(list_mutex_);
  engine_jobs_.clear();
}

void VideoJobControl::mark_ended() {
  {
    std::lock_guard lock(end_mutex_);
    // Set under the waiter's mutex, or the notify could fall between its check and its sleep and
    // be lost.
    ended_ = true;
  }
  end_.notify_all();
}

void VideoJobControl::wait_ended() const {
  std::unique_lock lock(end_mutex_);
  end_.wait(lock, [this] { return ended_; });
}

std::string TorrentJobControl::info_hash() const {
  std::lock_guard lock(hash_mutex_);
  return info_hash_;
}

void TorrentJobControl::set_info_hash(std::string hash) {
  std::lock_guard lock(hash_mutex_);
  info_hash_ = std::move(hash);
}

std::optional<TorrentStatus> TorrentJobControl::status() const {
  std::lock_guard lock(status_mutex_);
  return status_;
}

void TorrentJobControl::set_status(std::optional<TorrentStatus> status) {
  std::lock_guard lock(status_mutex_);
  status_ = std::move(status);
}

void RunningJob::pause() const {
  if (const auto* e = std::get_if<running_job::Engine>(&kind)) e->entry->job()->stop(engine::core::StopReason::Pause);
  if (const auto* v = std::get_if<running_job::Video>(&kind)) v->control->stop(VideoStopMode::Pause);
  // A torrent control has just a stop token, so pause and cancel send it the same request.
  if (const auto* t = std::get_if<running_job::Task>(&kind)) t->control->cancel();
}

void RunningJob::cancel() const {
  if (const auto* e = std::get_if<running_job::Engine>(&kind)) e->entry->job()->stop(engine::core::StopReason::Cancel);
  if (const auto* v = std::get_if<running_job::Video>(&kind)) v->control->stop(VideoStopMode::Cancel);
  if (const auto* t = std::get_if<running_job::Task>(&kind)) t->control->cancel();
}

std::shared_ptr<engine::core::JobHandle> RunningJob::engine_job() const {
  if (const auto* e = std::get_if<running_job::Engine>(&kind)) return e->entry->job();
  return nullptr;
}

}  // namespace nuvex::core::manager::jobs
