#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::media::detail {

// How a job makes ffmpeg ready: Core::ensure_ffmpeg in production; tests hand one that blocks.
using EnsureFfmpeg = std::function<std::expected<void, std::string>(manager::core::Core&)>;

// run_ffmpeg_media_job with the given way of making ffmpeg ready.
std::expected<MediaJobOutcome, video::errors::VideoError> run_ffmpeg_media_job_with(
    const std::shared_ptr<manager::core::Core>& core, const MediaJob& job, const MediaCancel& cancel,
    EnsureFfmpeg ensure);

}  // namespace nuvex::core::media::detail
