/*
 * Runs one convert or shrink job from preparing to its outcome. It makes ffmpeg ready, inspects
 * the input, settles the wanted output path and reserves a name; a failure at one of these steps
 * ends the job before anything is encoded. Only then is the job marked running and encoded, and
 * the reservation is released whether the encode worked or not. The cancel signal is watched while
 * an install is awaited and is handed on to the encode.
 */
#include "nuvex-core/media/jobs/run_ffmpeg_media_job.hpp"

#include <cerrno>
#include <system_error>
#include <utility>
#include <variant>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/tool_updates.hpp"
#include "nuvex-core/media/jobs/detail/ensure_converter.hpp"
#include "nuvex-core/media/jobs/log_target.hpp"
#include "nuvex-core/media/jobs/media_job_reporter.hpp"
#include "nuvex-video/media/convert_media.hpp"
#include "nuvex-video/media/output_paths.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::core::media {

namespace fs = std::filesystem;
using manager::core::Core;
using video::errors::VideoError;
using video::media::MediaFile;
using video::media::shrink::ShrinkVerdict;

namespace {

using Outcome = std::expected<MediaJobOutcome, VideoError>;

// The install runs on a thread of its own and reports by a one-shot; the job waits for that or
// its cancel. A cancel leaves at once; the install goes on under the install lock, and its
// result is dropped.
std::expected<void, VideoError> ffmpeg_ready(const std::shared_ptr<Core>& core, const MediaCancel& cancel,
                                             const detail::EnsureFfmpeg& ensure) {
  // With ffmpeg already there no thread is started and the cancel is not looked at here; one that
  // has come by then is left to the encode, which gets the token.
  if (core->video_tools()->ffmpeg_available()) return {};
  // Both captures are copies because a cancelled job returns while the install is still running; a
  // reference to `ensure` would then point at a parameter that is gone.
  auto task = concurrency::spawn_detached("nuvex-media-ffmpeg", kLogTarget,
                                          [core, ensure] { return ensure(*core); });
  if (!task) {
    log::warn(kLogTarget, "ffmpeg isn't available: " + task.error().message);
    return std::unexpected(VideoError::Media{MediaProblem::converter});
  }
  auto ended = task->wait(cancel.token());
  if (!ended) return std::unexpected(VideoError::Cancelled{});
  // The result has three layers. `ended` fails when the wait gives up, which counts as a cancel;
  // `outcome` fails when the task itself failed; the value inside it fails when the install
  // reported an error. The last two are treated alike: the text goes to the log and the job ends
  // with the converter problem.
  const std::expected<std::expected<void, std::string>, concurrency::TaskFailure>& outcome = *ended;
  std::string failure;
  if (!outcome) failure = outcome.error().message;
  else if (!*outcome) failure = outcome->error();
  else return {};
  log::warn(kLogTarget, "ffmpeg isn't available: " + failure);
  return std::unexpected(VideoError::Media{MediaProblem::converter});
}

// The output the job asks for beside its input, or the refusal that ends it first.
std::expected<fs::path, VideoError> wanted_output(const MediaFile& file, const MediaOp& op) {
  if (const auto* convert = std::get_if<media_op::Convert>(&op)) {
    // A refused target is put down to missing sound when the file is a video, and to an unreadable
    // file for the other kinds.
    if (!video::media::kind_accepts_target(file, convert->target)) {
      return std::unexpected(VideoError::Media{file.kind == video::media::MediaKind::video ? MediaProblem::no_audio
                                                                                           : MediaProblem::unreadable});
    }
    return video::media::sibling_output_path(file.path, std::nullopt, json::enum_name(convert->target));
  }
  const auto* shrink = std::get_if<media_op::Shrink>(&op);
  if (!shrink) return std::unexpected(VideoError::Other{"a ZIP job has no ffmpeg run"});
  const auto plan = video::media::shrink::plan_shrink(file, shrink->target_bytes);
  switch (plan.verdict) {
    case ShrinkVerdict::ok:
      // The extension comes from the plan and not from the input, so the shrunken file may be of
      // another type than the original.
      return video::media::sibling_output_path(file.path, shrink->label, plan.ext);
    case ShrinkVerdict::already_small:
      return std::unexpected(VideoError::Media{MediaProblem::already_small});
    case ShrinkVerdict::too_long:
      return std::unexpected(VideoError::Media{MediaProblem::too_long});
    // Leaves the switch for the unreadable answer below, which also catches a verdict that has no
    // case here.
    case ShrinkVerdict::unknown:
      break;
  }
  return std::unexpected(VideoError::Media{MediaProblem::unreadable});
}

Outcome encode(const std::shared_ptr<Core>& core, const MediaFile& file, const MediaOp& op, const fs::path& output,
               MediaJobReporter& reporter, const MediaCancel& cancel) {
  const auto& tools = *core->video_tools();
  if (const auto* convert = std::get_if<media_op::Convert>(&op)) {
    return tools.convert_media(file, convert->target, convert->quality, output, reporter.callback(), cancel.token());
  }
  // std::get throws on any other alternative. It relies on wanted_output having turned a ZIP away
  // before the encode is reached.
  const auto& shrink = std::get<media_op::Shrink>(op);
  return tools.shrink_media(file, shrink.target_bytes, output, reporter.callback(), cancel.token());
}

}  // namespace

namespace detail {

Outcome run_ffmpeg_media_job_with(const std::shared_ptr<Core>& core, const MediaJob& job, const MediaCancel& cancel,
                                  EnsureFfmpeg ensure) {
  if (job.inputs.empty()) return std::unexpected(VideoError::MissingInput{});
  const fs::path& input = job.inputs.front();
  core->media_job_preparing(job.id);
  if (auto ready = ffmpeg_ready(core, cancel, ensure); !ready) return std::unexpected(std::move(ready.error()));
  auto file = core->video_tools()->inspect_media(input);
  if (!file) return std::unexpected(std::move(file.error()));
  // An inspection can succeed and still find a problem with the file. That ends the job here,
  // before an output name is taken.
  if (file->problem) return std::unexpected(VideoError::Media{*file->problem});
  auto wanted = wanted_output(*file, job.op);
  if (!wanted) return std::unexpected(std::move(wanted.error()));
  const auto reserved = core->reserve_media_output(*wanted);
  // Failing to get a name is reported as the system's "file exists" error.
  if (!reserved) return std::unexpected(VideoError::io(EEXIST));
  // From here on the reserved path counts, not the wanted one: it is shown on the job, written by
  // the encode and released at the end.
  core->media_job_running(job.id, *reserved);
  // The reporter's callback points at the reporter, so the reporter has to live until encode
  // returns. The lambda gives it just that scope and ends it before the reservation is released.
  Outcome result = [&] {
    MediaJobReporter reporter(core, job.id);
    return encode(core, *file, job.op, *reserved, reporter, cancel);
  }();
  core->release_media_output(*reserved);
  return result;
}

}  // namespace detail

// Hands over the Core's own install step as `ensure`; it is called only when ffmpeg is not
// available yet.
Outcome run_ffmpeg_media_job(const std::shared_ptr<Core>& core, const MediaJob& job, const MediaCancel& cancel) {
  return detail::run_ffmpeg_media_job_with(core, job, cancel,
                                           [](Core& c) { return manager::core::ensure_ffmpeg(c); });
}

}  // namespace nuvex::core::media
