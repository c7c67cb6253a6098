#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <utility>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"
#include "nuvex-video/media/shrink/shrink_run.hpp"

// The retry loops of a shrink, one per kind: each encodes into `temp` until the result is at most
// `limit` bytes, smaller each time, and gives the size that fits, or Media{overTarget} when the
// rules allow no further try, or the error of a run. They leave `temp` behind either way.
namespace nuvex::video::media::shrink {

// The size a video shrink steps down to after its second attempt: the short side 720, 480 or 360
// (the largest below it), the long side following the aspect ratio, even; none when the short
// side is 360 or less.
std::optional<std::pair<std::uint32_t, std::uint32_t>> smaller_video_size(std::uint32_t width, std::uint32_t height);

// Two passes of x264 with the statistics under `pass_log_prefix` (removed when this returns):
// pass 1 once, then at most three second passes at rates scaled by how far the last came out
// over; the picture gets smaller once, after the second, with a new first pass.
std::expected<std::uint64_t, errors::VideoError> shrink_video(const ShrinkRun& run, const MediaFile& file,
                                                              ShrinkPlan plan, std::uint64_t limit,
                                                              const std::filesystem::path& temp,
                                                              const std::filesystem::path& pass_log_prefix,
                                                              const SpanCallback& report);

// At most two encodes, the second at a lower rate (an mp3 ladder step, else kept within 32 to 320).
std::expected<std::uint64_t, errors::VideoError> shrink_audio(const ShrinkRun& run, const MediaFile& file,
                                                              const ShrinkPlan& plan, std::uint64_t limit,
                                                              const std::filesystem::path& temp,
                                                              const SpanCallback& report);

// At most eight encodes: one larger try when the first fits well under the limit, else a higher
// effort and then smaller caps down to min(640, the picture's own longer side), where the highest
// effort decides.
std::expected<std::uint64_t, errors::VideoError> shrink_image(const ShrinkRun& run, const MediaFile& file,
                                                              const ShrinkPlan& plan, std::uint64_t limit,
                                                              const std::filesystem::path& temp,
                                                              const SpanCallback& report);

}  // namespace nuvex::video::media::shrink
