/*
 * Turns the video tool's stages into the texts shown to the user and writes stage changes to the
 * log. Neither function keeps any state.
 */
#include "nuvex-core/manager/jobs/video_stage_labels.hpp"

#include <fmt/format.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/jobs/log_target.hpp"

namespace nuvex::core::manager::jobs {

// The views point at constant texts that live as long as the program, so callers may keep them.
// The switch has no default, which lets a compiler warn when a new stage is not handled; at run
// time such a stage has no label.
std::optional<std::string_view> step_label(video::progress::YtdlpStage step) {
  using video::progress::YtdlpStage;
  switch (step) {
    case YtdlpStage::Merging:
      return "Merging video and audio";
    case YtdlpStage::CuttingSection:
      return kCuttingPart;
    case YtdlpStage::ExtractingAudio:
      return "Extracting audio";
    case YtdlpStage::Converting:
      return "Converting";
    case YtdlpStage::Subtitles:
      return "Embedding subtitles";
    case YtdlpStage::Thumbnail:
      return "Embedding thumbnail";
    case YtdlpStage::Metadata:
      return "Writing metadata";
    case YtdlpStage::SponsorBlock:
      return "Applying SponsorBlock";
    case YtdlpStage::MovingFiles:
      return "Moving file";
    case YtdlpStage::PostProcessing:
      return "Post-processing";
    case YtdlpStage::Starting:
    case YtdlpStage::Downloading:
    case YtdlpStage::Finished:
      break;
  }
  return std::nullopt;
}

void log_video_stage(std::string_view item_id, std::string_view stage) {
  log::info(kLogTarget, fmt::format("video job {}: {}", item_id, stage));
}

}  // namespace nuvex::core::manager::jobs
