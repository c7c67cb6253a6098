#pragma once

#include <filesystem>

#include "nuvex-base/platform/environment.hpp"

namespace nuvex::video::command_line {

// The user's private folder for the video tools' temporary files (cookie files, two-pass logs):
// "vandu-video" in $XDG_RUNTIME_DIR, else "vandu-video-<uid>" in $TMPDIR. Touches nothing.
std::filesystem::path video_temp_folder(const platform::Environment& env);

}  // namespace nuvex::video::command_line
