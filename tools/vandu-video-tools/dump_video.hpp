#pragma once

#include <string>
#include <variant>

#include "nuvex-video/records/video_info.hpp"

namespace vandu_video_tools {

// The video of a saved `yt-dlp -J` dump, or the exit code of the failure already reported (an
// unreadable file, a dump the probe refuses, a playlist).
std::variant<nuvex::video::records::VideoInfo, int> video_of_dump(const std::string& dump);

}  // namespace vandu_video_tools
