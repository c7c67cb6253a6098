#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "nuvex-video/media/convert/arg_list.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"

namespace nuvex::video::media::shrink {

// A double in plain decimal notation with the fewest digits that read back as it (30, 29.97).
std::string plain_decimal(double value);

// One pass of the two-pass x264 encode of a video shrink at `video_kbps`, its statistics under
// `pass_log_prefix`: scaled to the plan's shorter side when that is smaller than the source's
// (else cut to even sizes), the plan's frame rate when the source is over it by more than 0.5.
// Pass 1 reads the video alone and writes "-f" "null" "-"; pass 2 adds the sound at the plan's
// audio rate (96 without one) and writes an mp4 to `output`, last.
convert::ArgList build_two_pass_args(const MediaFile& file, const ShrinkPlan& plan, int pass, std::uint32_t video_kbps,
                                     const std::filesystem::path& pass_log_prefix, const std::filesystem::path& output);

}  // namespace nuvex::video::media::shrink
