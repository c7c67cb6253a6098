#pragma once

#include <expected>
#include <stop_token>
#include <string>

#include "nuvex-video/tools/tool_progress.hpp"
#include "nuvex-video/tools/tool_status.hpp"
#include "nuvex-video/tools/tool_update.hpp"

// The Core's operations on the video tools: the set-up run with its progress events, the yt-dlp
// update, ffmpeg before media work and the status. Each runs on the calling thread, which it
// blocks; the shutdown stops a running one (an install ends with "cancelled"). Failures are the
// video tools' message texts.
namespace nuvex::core::manager::core {

class Core;

// The progress sink of installs the pages watch: every report becomes one `toolsProgress` event
// ("ytdlp", "ffmpeg", "ffprobe", "deno"), nothing kept between calls. Holds a handle of the Core.
video::tools::ToolProgressSink tool_progress_event(const Core& core);

// The set-up run (`VideoTools::install_video_tool`) with `tool_progress_event`; after a success
// the Core's tools check (`refresh_tools`) runs, after a failure it does not. The status is the
// run's own. `stop` (a video job's cancel) ends it too.
std::expected<video::tools::ToolsStatus, std::string> ensure_tools(Core& core, std::stop_token stop = {});

// The managed yt-dlp brought to the latest release of its channel; no events, no refresh.
std::expected<video::tools::ToolUpdate, std::string> update_ytdlp(Core& core);

// ffmpeg and ffprobe before media work: nothing (no lock, the engine untouched) when both are
// found; else installed under the install lock unless another task did meanwhile, then the
// tools check. `stop` is the media job's cancel; the shutdown stops it too.
std::expected<void, std::string> ensure_ffmpeg(Core& core, std::stop_token stop = {});

// The four tools as they are now (versions read or cached); the shutdown ends running probes.
video::tools::ToolsStatus tool_status(const Core& core);

// The tools check: the status read again, where ffmpeg is kept, the engine re-synced.
void refresh_tools(Core& core);

}  // namespace nuvex::core::manager::core
