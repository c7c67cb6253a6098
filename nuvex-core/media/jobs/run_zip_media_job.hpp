#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::media {

namespace detail {
// The packing itself: pack_zip outside tests.
using PackZip = std::function<std::expected<MediaJobOutcome, video::errors::VideoError>(
    const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
    const video::media::SpanCallback& progress, std::stop_token cancel)>;

// Packs a ZIP job's inputs with `pack`, blocking the calling thread: the first free name at
// `wanted` is reserved, the job starts running under it (Core::start_media_job), the packing
// reports through the job's reporter and watches the cancel, and the reservation is released
// whatever came, also when the packing throws (then Other "the packing thread failed: ..."). The
// caller passes the result to Core::finish_media_job.
std::expected<MediaJobOutcome, video::errors::VideoError> run_zip_media_job_with(
    const std::shared_ptr<manager::core::Core>& core, const MediaJob& job, const std::filesystem::path& wanted,
    const MediaCancel& cancel, const PackZip& pack);
}  // namespace detail

}  // namespace nuvex::core::media
