#pragma once

#include "nuvex-core/settings/settings.hpp"
#include "nuvex-video/tools/video_config.hpp"

namespace nuvex::core::manager::jobs {

// The video tools' configuration from the settings, on VideoConfig's defaults: the custom yt-dlp
// and ffmpeg paths trimmed (none when blank); the browser of the cookies and the preferred codec
// as typed (none when empty); the proxy's URL when the proxy section gives an HTTP or SOCKS5
// proxy (its user name and password stay with the engine), none for no proxy and the system's.
video::tools::VideoConfig video_config_from_settings(const settings::Settings& settings);

}  // namespace nuvex::core::manager::jobs
