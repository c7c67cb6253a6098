#pragma once

#include <filesystem>

#include "nuvex-base/platform/environment.hpp"

namespace nuvex::video::tools {

// The video tools' own folder for short-lived files (flattened pictures, cookie files):
// "vandu-video" in $XDG_RUNTIME_DIR, else "vandu-video-<uid>" in $TMPDIR or /tmp; made 0700 and
// checked by platform::open_private_folder before use.
std::filesystem::path video_private_folder(const platform::Environment& env);

}  // namespace nuvex::video::tools
