#pragma once

#include <stop_token>

namespace nuvex::video::service {
class VideoTools;
}

namespace nuvex::core::manager::core {

// Whether a page can be probed with the tools there now (one snapshot of the configuration):
// yt-dlp found, a copy on the system search path not older than the oldest accepted (a managed or
// custom copy is not looked at), and deno found. ffmpeg is not needed to probe.
bool probe_tools_ready(const video::service::VideoTools& tools, std::stop_token stop = {});

}  // namespace nuvex::core::manager::core
