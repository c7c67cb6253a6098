#pragma once

#include <optional>
#include <string_view>

#include "nuvex-video/progress/ytdlp_progress.hpp"

// The stage texts a video job shows beside its progress, one place for all of them: the job's own
// steps, and the post-processing steps that the video tool reports and that the accelerated
// download's own post-processing runs.
namespace nuvex::core::manager::jobs {

inline constexpr std::string_view kPreparingTools = "Preparing yt-dlp";
inline constexpr std::string_view kStarting = "Starting";
inline constexpr std::string_view kFindingPart = "Finding the part";
inline constexpr std::string_view kCuttingPart = "Cutting the part";
inline constexpr std::string_view kMuxing = "Muxing with ffmpeg";
// Followed by the reason the video tool does the work ("forced", ...).
inline constexpr std::string_view kYtdlpStagePrefix = "yt-dlp: ";

// The label of a post-processing step (Merging to PostProcessing): "Merging video and audio",
// "Cutting the part", "Extracting audio", "Converting", "Embedding subtitles", "Embedding
// thumbnail", "Writing metadata", "Applying SponsorBlock", "Moving file", "Post-processing". None
// for Starting, Downloading and Finished, which are no steps.
std::optional<std::string_view> step_label(video::progress::YtdlpStage step);

// Logs a stage the video job of `item_id` enters: "video job <id>: <stage>".
void log_video_stage(std::string_view item_id, std::string_view stage);

}  // namespace nuvex::core::manager::jobs
