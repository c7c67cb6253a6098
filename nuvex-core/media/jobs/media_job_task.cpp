/*
 * Carries one listed media job from its record to its logged end on the calling thread.
 * media_job_task_with looks the job up by id, run_job picks the ZIP or the ffmpeg path, and the
 * result goes to the Core, whose ended record then supplies the output to release and the log
 * line. ZIP jobs skip the media lock, so one can run beside an ffmpeg job. Both runs come in as
 * functions, so a caller can put its own in their place.
 */
#include "nuvex-core/media/jobs/media_job_task.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <variant>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/media/jobs/log_target.hpp"
#include "nuvex-core/media/jobs/run_ffmpeg_media_job.hpp"
#include "nuvex-video/media/media_kind.hpp"
#include "nuvex-video/media/output_paths.hpp"
#include "nuvex-video/media/pack/pack_zip.hpp"

namespace nuvex::core::media {

namespace fs = std::filesystem;
using manager::core::Core;
using video::errors::VideoError;
using Outcome = std::expected<MediaJobOutcome, VideoError>;

namespace {

std::optional<MediaJob> listed_job(const Core& core, const std::string& id) {
  auto jobs = core.media_jobs();
  auto it = std::find_if(jobs.begin(), jobs.end(), [&](const MediaJob& job) { return job.id == id; });
  if (it == jobs.end()) return std::nullopt;
  return std::move(*it);
}

Outcome run_job(const std::shared_ptr<Core>& core, const MediaJob& job, const MediaCancel& cancel,
                const detail::MediaJobRunners& runners) {
  if (std::holds_alternative<media_op::Zip>(job.op)) {
    // This check must come before the path is built, because front() on an empty vector is
    // undefined.
    if (job.inputs.empty()) return std::unexpected(VideoError::MissingInput{});
    const fs::path wanted = video::media::sibling_output_path(job.inputs.front(), std::nullopt, "zip");
    return detail::run_zip_media_job_with(core, job, wanted, cancel, runners.pack);
  }
  // The permit stays in scope until the ffmpeg run has returned, so the media lock is kept for the
  // whole run and not just for its start.
  auto permit = core->lock_media(cancel.token());
  if (!permit) {
    if (permit.error() == concurrency::WaitError::stopped) return std::unexpected(VideoError::Cancelled{});
    return std::unexpected(VideoError::Other{"the media lock is closed"});
  }
  // A cancel that came while the lock was handed over still wins: the job never ran.
  if (cancel.stop_requested()) return std::unexpected(VideoError::Cancelled{});
  return runners.ffmpeg(core, job, cancel);
}

// "NoAudio" for noAudio.
std::string problem_name(MediaProblem problem) {
  std::string name(json::enum_name(problem));
  // std::toupper is undefined for a negative value other than EOF, and a plain char may be
  // negative, hence the cast to unsigned char first.
  if (!name.empty()) name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
  return name;
}

}  // namespace

namespace detail {

// Built once, on the first call, and kept for the rest of the program, so the returned reference
// may be held.
const MediaJobRunners& real_media_job_runners() {
  static const MediaJobRunners runners{&run_ffmpeg_media_job, &video::media::pack_zip};
  return runners;
}

// A done job still gets its line when fields are absent: a missing output prints as empty text and
// a missing size after the run as 0.
std::optional<std::string> media_job_end_line(const MediaJob& job) {
  if (job.state == MediaJobState::done) {
    return job.name + " \u2192 " + (job.output ? job.output->string() : std::string()) + " (" +
           std::to_string(job.before) + " \u2192 " + std::to_string(job.after.value_or(0)) + " bytes)";
  }
  if (job.state == MediaJobState::failed) {
    const std::string problem = job.problem ? "Some(" + problem_name(*job.problem) + ")" : "None";
    return job.name + " failed (" + problem + "): " + job.detail.value_or("");
  }
  return std::nullopt;
}

void media_job_task_with(const std::shared_ptr<Core>& core, const std::string& id, const MediaCancel& cancel,
                         const MediaJobRunners& runners) {
  const auto job = listed_job(*core, id);
  if (!job) {
    core->forget_media_cancel(id);
    return;
  }
  const Outcome result = run_job(core, *job, cancel, runners);
  core->forget_media_cancel(id);
  // `job` is the record as it stood before the run. Its inputs still hold, but the state, output
  // and sizes used below have to come from `ended`.
  const std::string ext = job->inputs.empty() ? std::string() : video::media::lower_extension(job->inputs.front());
  const auto ended = core->finish_media_job(id, result, ext);
  // Without an ended record there is no output path to release and nothing to log.
  if (!ended) return;
  if (ended->output) core->release_media_output(*ended->output);
  const auto line = media_job_end_line(*ended);
  if (!line) return;
  if (ended->state == MediaJobState::done) log::info(kLogTarget, *line);
  else log::warn(kLogTarget, *line);
}

}  // namespace detail

}  // namespace nuvex::core::media
