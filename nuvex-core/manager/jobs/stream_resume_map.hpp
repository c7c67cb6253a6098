#pragma once

#include <optional>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/jobs/live_data.hpp"

namespace nuvex::core::manager::jobs {

// The saved per-stream states of a video item's resume value {"streams": {<file name>: <state>}}:
// none when the value is no object, has no "streams" object, or any member does not read as a
// resume state (every stream then starts over).
std::optional<StreamStates> stream_resume_map_from_value(const std::optional<json::Value>& resume);

}  // namespace nuvex::core::manager::jobs
