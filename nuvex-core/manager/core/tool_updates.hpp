#pragma once

#include <expected>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/video_tools.hpp"

// Making the video tools ready: installing what is missing and updating the video tool. The tool
// installer brings the real work; until then both fail with "not available in this build".
namespace nuvex::core::manager::core {

class Core;

// Installs or updates yt-dlp, deno, ffmpeg and ffprobe in the `tools` folder; the tools' status.
std::expected<std::vector<ToolStatus>, std::string> ensure_tools(Core& core);

// Updates the managed yt-dlp to the newest release of the configured channel.
std::expected<void, std::string> update_ytdlp(Core& core);

}  // namespace nuvex::core::manager::core
