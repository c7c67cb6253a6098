#pragma once

#include <optional>
#include <string_view>

#include "nuvex-video/progress/ytdlp_progress.hpp"

namespace nuvex::video::progress {

// The stage of a post-processor named in the tool's post-processing dictionary ("FFmpegMerger",
// "MoveFilesAfterDownload"): "FFmpeg" removed first; an unknown name is PostProcessing.
YtdlpStage postprocessor_stage(std::string_view name);

// The stage of a bracketed log line's tag ("Merger", "FixupM3u8"): an unknown tag is none. The
// tag "download" is not among them (its lines are read by parse_download_line).
std::optional<YtdlpStage> log_tag_stage(std::string_view tag);

}  // namespace nuvex::video::progress
