#pragma once

#include <string_view>

namespace nuvex::core::media {
// The log target of media job outcomes and of ffmpeg installs for media jobs.
inline constexpr std::string_view kLogTarget = "nuvex_core::media";
}  // namespace nuvex::core::media
