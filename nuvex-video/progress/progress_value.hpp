#pragma once

#include "nuvex-base/json/value.hpp"
#include "nuvex-video/progress/ytdlp_progress.hpp"

namespace nuvex::video::progress {

// A record as a JSON object for developer programs and logs: "stage" as its number, then the
// known fields under camelCase keys ("downloadedBytes", "totalIsEstimate" only when true, ...);
// unknown ones are left out, and so is a float that is not finite.
json::Value progress_value(const YtdlpProgress& record);

}  // namespace nuvex::video::progress
