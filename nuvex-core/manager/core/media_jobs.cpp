#include <algorithm>
#include <utility>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/media/ffmpeg_failure.hpp"

// The Core's media job list, cancels and reserved output names (core.hpp has the rules).
namespace nuvex::core::manager::core {

namespace {

using media::MediaJob;
using media::MediaJobState;

// Changes the listed job under the list lock and copies it; the copy is emitted after the lock
// is let go. None, and no event, for an unknown id.
template <typename Change>
std::optional<MediaJob> change_job(const Core& core, detail::MediaFields& media, std::string_view id, Change&& change) {
  std::optional<MediaJob> copy;
  {
    std::lock_guard lock(media.jobs_mutex);
    auto it = std::find_if(media.jobs.begin(), media.jobs.end(), [&](const MediaJob& job) { return job.id == id; });
    if (it == media.jobs.end()) return std::nullopt;
    change(*it);
    copy = *it;
  }
  core.emit(event::MediaJob{*copy});
  return copy;
}

}  // namespace

const std::shared_ptr<video::service::VideoTools>& Core::video_tools() const { return m_->video_tools(); }

void Core::add_media_job(MediaJob job, media::MediaCancel cancel) {
  {
    std::lock_guard lock(m_->media_.cancels_mutex);
    m_->media_.cancels.insert_or_assign(job.id, std::move(cancel));
  }
  std::lock_guard lock(m_->media_.jobs_mutex);
  auto& jobs = m_->media_.jobs;
  jobs.push_back(std::move(job));
  auto finished = static_cast<std::size_t>(
      std::count_if(jobs.begin(), jobs.end(), [](const MediaJob& j) { return media::is_finished(j.state); }));
  // The oldest finished jobs go first; unfinished ones stay wherever they are.
  std::erase_if(jobs, [&](const MediaJob& j) {
    if (finished <= kKeptFinishedMediaJobs || !media::is_finished(j.state)) return false;
    --finished;
    return true;
  });
}

void Core::media_cancel(std::string_view id) const {
  std::optional<media::MediaCancel> cancel = media_cancel_signal(id);
  if (cancel) cancel->request_stop(media::MediaStop::cancelled);
}

std::vector<MediaJob> Core::media_clear() {
  std::lock_guard lock(m_->media_.jobs_mutex);
  std::erase_if(m_->media_.jobs, [](const MediaJob& j) { return media::is_finished(j.state); });
  return m_->media_.jobs;
}

void Core::forget_media_cancel(std::string_view id) {
  std::lock_guard lock(m_->media_.cancels_mutex);
  if (auto it = m_->media_.cancels.find(id); it != m_->media_.cancels.end()) m_->media_.cancels.erase(it);
}

void Core::cancel_media_jobs_for_shutdown() {
  std::vector<media::MediaCancel> cancels;
  {
    std::lock_guard lock(m_->media_.cancels_mutex);
    for (const auto& [id, cancel] : m_->media_.cancels) cancels.push_back(cancel);
  }
  for (const auto& cancel : cancels) cancel.request_stop(media::MediaStop::shutdown);
}

std::vector<MediaJob> Core::media_jobs() const {
  std::lock_guard lock(m_->media_.jobs_mutex);
  return m_->media_.jobs;
}

std::optional<media::MediaCancel> Core::media_cancel_signal(std::string_view id) const {
  std::lock_guard lock(m_->media_.cancels_mutex);
  auto it = m_->media_.cancels.find(id);
  if (it == m_->media_.cancels.end()) return std::nullopt;
  return it->second;
}

std::optional<MediaJob> Core::media_job_preparing(std::string_view id) {
  const std::int64_t now = unix_now_ms();
  return change_job(*this, m_->media_, id, [&](MediaJob& job) {
    job.state = MediaJobState::preparing;
    job.started_at = now;
  });
}

std::optional<MediaJob> Core::media_job_running(std::string_view id, const std::filesystem::path& output) {
  return change_job(*this, m_->media_, id, [&](MediaJob& job) {
    job.state = MediaJobState::running;
    job.output = output;
    job.progress = 0.0;
  });
}

std::optional<MediaJob> Core::start_media_job(std::string_view id, const std::filesystem::path& output) {
  const std::int64_t now = unix_now_ms();
  return change_job(*this, m_->media_, id, [&](MediaJob& job) {
    job.state = MediaJobState::running;
    job.started_at = now;
    job.output = output;
    job.name = output.has_filename() ? text::to_valid_utf8(output.filename().string()) : std::string();
    job.progress = 0.0;
  });
}

std::optional<MediaJob> Core::media_job_progress(std::string_view id, std::optional<double> progress, bool retrying) {
  return change_job(*this, m_->media_, id, [&](MediaJob& job) {
    if (job.state != MediaJobState::running) return;
    job.progress = progress;
    job.retrying = retrying;
  });
}

std::optional<MediaJob> Core::finish_media_job(
    std::string_view id, const std::expected<media::MediaJobOutcome, video::errors::VideoError>& result,
    std::string_view extension) {
  const std::int64_t now = unix_now_ms();
  return change_job(*this, m_->media_, id, [&](MediaJob& job) {
    job.finished_at = now;
    job.retrying = false;
    if (result) {
      job.state = MediaJobState::done;
      job.progress = 1.0;
      job.output = result->path;
      job.after = result->after;
      return;
    }
    job.progress = std::nullopt;
    if (result.error().is<video::errors::VideoError::Cancelled>()) {
      job.state = MediaJobState::cancelled;
      return;
    }
    job.state = MediaJobState::failed;
    job.problem = video::media::classify_ffmpeg_failure(result.error(), extension);
    job.detail = result.error().message();
  });
}

std::optional<std::filesystem::path> Core::reserve_media_output(const std::filesystem::path& wanted) {
  std::lock_guard lock(m_->media_.reserved_mutex);
  auto chosen = placement::unique_output_path(wanted, m_->media_.reserved);
  if (chosen) m_->media_.reserved.insert(*chosen);
  return chosen;
}

void Core::release_media_output(const std::filesystem::path& path) {
  std::lock_guard lock(m_->media_.reserved_mutex);
  m_->media_.reserved.erase(path);
}

std::expected<concurrency::BytePermit, concurrency::WaitError> Core::lock_media(std::stop_token stop) {
  return m_->media_.run_lock->acquire_many(1, std::move(stop));
}

std::size_t Core::media_lock_waiters() const { return m_->media_.run_lock->waiters(); }

}  // namespace nuvex::core::manager::core
