#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-video/records/choice.hpp"
#include "nuvex-video/records/format.hpp"
#include "nuvex-video/records/output_options.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::video::plan {

// The first format of the video with exactly this id, or none.
const records::Format* find_format(const records::VideoInfo& video, std::string_view format_id);

// Whether the engine can fetch the format as one file: protocol exactly "http" or "https", not
// fragmented, an address, no DRM.
bool is_direct_file(const records::Format& format);

// Why the engine cannot download the choice itself, or none when it can: "live stream", "DRM
// protected", "SponsorBlock removal requires yt-dlp", "choice references no format", "format
// {id} not found", "format {id} uses {protocol} (not a single HTTP file)"; the first that holds.
std::optional<std::string> accelerated_plan_refusal(const records::VideoInfo& video, const records::Choice& choice,
                                                    const records::OutputOptions& options);

}  // namespace nuvex::video::plan
