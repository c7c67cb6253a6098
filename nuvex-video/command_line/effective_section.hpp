#pragma once

#include <optional>

#include "nuvex-video/records/output_options.hpp"
#include "nuvex-video/records/section.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::video::command_line {

// The time section a download really cuts: none for a live or upcoming video, without a section
// or with a bound that is not finite; the start raised to 0 and the end lowered to the duration;
// none when that covers the whole video to within a second at both ends, or lasts under a second.
std::optional<records::Section> effective_section(const records::VideoInfo& video, const records::OutputOptions& options);

}  // namespace nuvex::video::command_line
