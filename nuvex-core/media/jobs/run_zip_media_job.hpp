#pragma once

#include <expected>
#include <filesystem>
#include <memory>

#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::media {

// Packs a ZIP job's inputs, blocking the calling thread: the first free name at `wanted` is
// reserved, the job starts running under it (Core::start_media_job), pack_zip reports through the
// job's reporter and watches the cancel, and the reservation is released whatever came. The
// caller passes the result to Core::finish_media_job.
std::expected<MediaJobOutcome, video::errors::VideoError> run_zip_media_job(
    const std::shared_ptr<manager::core::Core>& core, const MediaJob& job, const std::filesystem::path& wanted,
    const MediaCancel& cancel);

}  // namespace nuvex::core::media
