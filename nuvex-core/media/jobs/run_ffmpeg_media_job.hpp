#pragma once

#include <expected>
#include <memory>

#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::media {

// Carries one convert or shrink job from queued to its result, blocking the calling thread:
// preparing; ffmpeg installed when missing (on a thread of its own: a cancel meanwhile ends the
// job at once with Cancelled while the install goes on under the install lock; a failed install
// is Media{converter}, logged at warn); the input inspected (its problem, a target its kind does
// not accept, a shrink plan that refuses: Media errors before any output exists); the output name
// reserved and the job running with it; the conversion or the shrink through the video tools with
// the job's reporter; the reservation released whatever came. The job's first input is the one
// used. The caller passes the result to Core::finish_media_job.
std::expected<MediaJobOutcome, video::errors::VideoError> run_ffmpeg_media_job(
    const std::shared_ptr<manager::core::Core>& core, const MediaJob& job, const MediaCancel& cancel);

}  // namespace nuvex::core::media
