#include "nuvex-core/manager/jobs/video_stage_labels.hpp"

namespace nuvex::core::manager::jobs {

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

}  // namespace nuvex::core::manager::jobs
