#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"
#include "nuvex-video/media/shrink/shrink_run.hpp"

namespace nuvex::video::media::shrink {

// What the encodes of one picture shrink share; `attempts` counts them.
struct ImageShrink {
  const ShrinkRun& run;
  const SpanCallback& report;
  const MediaFile& file;
  const ShrinkPlan& plan;
  std::filesystem::path temp;      // the temporary output every encode writes
  std::uint32_t source_long = 0;   // the picture's longer side, 0 when unknown
  std::uint32_t attempts = 0;
};

// One encode at effort `level` aiming the longer side at `aim` (no cap when that is not smaller
// than the picture's own): first the report n / 6 (at most 0.9) for the n-th encode, then the run,
// which reports nothing more. The size of the file written (kUnmeasuredSize when unreadable), or
// the run's error.
std::expected<std::uint64_t, errors::VideoError> image_shrink_attempt(ImageShrink& shrink, unsigned level,
                                                                      std::uint32_t aim);

}  // namespace nuvex::video::media::shrink
