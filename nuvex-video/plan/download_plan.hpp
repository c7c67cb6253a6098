#pragma once

#include <variant>

#include "nuvex-video/command_line/ytdlp_run.hpp"
#include "nuvex-video/postprocess/planned_stream.hpp"
#include "nuvex-video/postprocess/post_args.hpp"

namespace nuvex::video::plan {

// An accelerated download is the merge step's request with the downloads that bring its files.
using AcceleratedPlan = postprocess::PostArgs;
using PlannedFile = postprocess::PostFile;
using PlannedStream = postprocess::PlannedStream;
using StreamRole = postprocess::PostFileRole;

// How a chosen quality is downloaded: its streams by the download engine, or by the video tool
// (the run carries the reason the engine cannot).
struct VideoDownloadPlan {
  std::variant<AcceleratedPlan, command_line::YtDlpRun> way;
  friend bool operator==(const VideoDownloadPlan&, const VideoDownloadPlan&) = default;
};

}  // namespace nuvex::video::plan
