#pragma once

#include <string_view>
#include <vector>

#include "nuvex-video/choices/codec_family.hpp"
#include "nuvex-video/records/choice.hpp"
#include "nuvex-video/records/video_info.hpp"

// The short list of quality rows the user picks from: one row per picture height (HDR before
// SDR at one height) with its best stream and the best separate audio for it, then the four
// audio-only rows. Pure: the video is only read.
namespace nuvex::video::choices {

using records::Choice;
using records::Container;
using records::VideoInfo;

// The rows for the container and the preferred codec; none for a DRM-protected video.
std::vector<Choice> format_choices(const VideoInfo& video, Container container, PreferredCodec preferred);

// The container the video settings name: exactly "webm" or "mkv", anything else MP4.
Container container_from_setting(std::string_view text);

}  // namespace nuvex::video::choices
