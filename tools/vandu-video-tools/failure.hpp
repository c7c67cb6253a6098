#pragma once

#include <string>

namespace vandu_video_tools {

// Writes "vandu-video-tools: <text>" to standard error; gives the exit code 1.
int fail(const std::string& text);

}  // namespace vandu_video_tools
