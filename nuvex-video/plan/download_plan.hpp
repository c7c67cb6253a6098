#pragma once

#include <type_traits>
#include <variant>

#include "nuvex-base/json/tagged_union.hpp"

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
// In JSON the tag "way" ("accelerated", "ytdlp") stands beside the variant's own keys.
struct VideoDownloadPlan : std::variant<AcceleratedPlan, command_line::YtDlpRun> {
  using std::variant<AcceleratedPlan, command_line::YtDlpRun>::variant;
  friend bool operator==(const VideoDownloadPlan&, const VideoDownloadPlan&) = default;
};

constexpr auto json_union(std::type_identity<VideoDownloadPlan>) {
  return json::internal_union<VideoDownloadPlan>("VideoDownloadPlan", "way",
                                                 json::record_variant<AcceleratedPlan>("accelerated", "Accelerated"),
                                                 json::record_variant<command_line::YtDlpRun>("ytdlp", "YtDlp"));
}

}  // namespace nuvex::video::plan
