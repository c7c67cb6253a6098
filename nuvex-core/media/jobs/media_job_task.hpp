#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "nuvex-core/media/jobs/run_zip_media_job.hpp"
#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::media {

namespace detail {
// The runs of the two kinds of job: run_ffmpeg_media_job and pack_zip outside tests.
struct MediaJobRunners {
  std::function<std::expected<MediaJobOutcome, video::errors::VideoError>(
      const std::shared_ptr<manager::core::Core>&, const MediaJob&, const MediaCancel&)>
      ffmpeg;
  PackZip pack;
};
const MediaJobRunners& real_media_job_runners();

// One listed job from queued to its end, blocking the calling thread (the job's own thread), run
// by `runners`. A ZIP job packs at once beside its first input's stem (".zip"); a convert or
// shrink job first waits for the media lock, first come first served, and a cancel meanwhile
// ends it cancelled without running. The end drops the job's cancel signal, records the result
// (Core::finish_media_job), releases the output's reservation and logs a done job at info and a
// failed one at warn. An unknown id does nothing.
void media_job_task_with(const std::shared_ptr<manager::core::Core>& core, const std::string& id,
                         const MediaCancel& cancel, const MediaJobRunners& runners);

// The end's log line, none for a cancelled or unfinished job: "photo.zip → /a/photo.zip (10 → 8
// bytes)" for a done one, "clip.mp4 failed (Some(NoAudio)): NoAudio" for a failed one.
std::optional<std::string> media_job_end_line(const MediaJob& job);
}  // namespace detail

}  // namespace nuvex::core::media
