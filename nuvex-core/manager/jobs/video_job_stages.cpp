/*
 * Moves a video job's progress record from stage to stage and folds the video tool's reports into
 * the same record. The setters mark the steps the job takes itself, while apply_ytdlp_event
 * follows the tool's own stages. Writes happen under progress_mutex_, so a reader holding that
 * lock sees a stage text together with the status and speed that belong to it.
 */
#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "nuvex-core/manager/jobs/live_data.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/video_stage_labels.hpp"

// The stage texts of a video job and the folding of the video tool's reports into its progress.
namespace nuvex::core::manager::jobs {

using video::progress::YtdlpProgress;
using video::progress::YtdlpStage;

void VideoJobControl::set_stage_preparing_tools() {
  std::lock_guard lock(progress_mutex_);
  progress_.stage = std::string(kPreparingTools);
}

void VideoJobControl::set_stage_resolving() {
  std::lock_guard lock(progress_mutex_);
  progress_.stage = std::string(kResolvingFormats);
}

void VideoJobControl::set_stage_ytdlp(std::string_view reason) {
  std::lock_guard lock(progress_mutex_);
  progress_.status = store::DownloadStatus::downloading;
  progress_.stage = std::string(kYtdlpStagePrefix) + std::string(reason);
}

void VideoJobControl::set_stage_finding_part() {
  std::lock_guard lock(progress_mutex_);
  progress_.stage = std::string(kFindingPart);
}

void VideoJobControl::set_stage_streams() {
  std::lock_guard lock(progress_mutex_);
  progress_.status = store::DownloadStatus::downloading;
  progress_.stage.reset();
}

// The speed is zeroed because no bytes arrive during this step and the last download rate would
// otherwise stay on show.
void VideoJobControl::set_stage_cut_or_mux(bool cutting) {
  std::lock_guard lock(progress_mutex_);
  progress_.status = store::DownloadStatus::processing;
  progress_.speed = 0;
  progress_.stage = std::string(cutting ? kCuttingPart : kMuxing);
}

void VideoJobControl::set_stage_postprocess(YtdlpStage step, std::string_view suffix) {
  // A stage without a label leaves the shown text alone.
  const auto label = step_label(step);
  if (!label) return;
  std::lock_guard lock(progress_mutex_);
  progress_.stage = std::string(*label) + std::string(suffix);
}

void VideoJobControl::apply_ytdlp_event(const YtdlpProgress& event) {
  // The last stage stays up after this report; the job learns the outcome from the task's result
  // instead.
  if (event.stage == YtdlpStage::Finished) return;
  std::lock_guard lock(progress_mutex_);
  if (event.stage == YtdlpStage::Starting) {
    progress_.stage = std::string(kStarting);
    return;
  }
  if (event.stage != YtdlpStage::Downloading) {
    const auto label = step_label(event.stage);
    if (!label) return;
    progress_.status = store::DownloadStatus::processing;
    progress_.speed = 0;
    progress_.stage = std::string(*label);
    return;
  }
  progress_.status = store::DownloadStatus::downloading;
  // A report without an index still gives a text, such as "Fragment 0 of 12".
  if (event.fragment_count) {
    progress_.stage = fmt::format("Fragment {} of {}", event.fragment_index.value_or(0), *event.fragment_count);
  } else {
    progress_.stage.reset();
  }
  if (event.downloaded_bytes) progress_.downloaded = *event.downloaded_bytes;
  if (event.total_bytes) {
    progress_.total = event.total_bytes;
    progress_.fraction.reset();
  } else if (event.percent) {
    // A NaN percent is no share at all.
    const double share = *event.percent / 100.0;
    // std::clamp would hand a NaN back unchanged, so it is caught first by being unequal to
    // itself. 42.5 percent gives 0.425, and 130 gives 1.0.
    progress_.fraction = share == share ? std::clamp(share, 0.0, 1.0) : 0.0;
  } else {
    progress_.fraction.reset();
  }
  progress_.speed = event.speed ? whole_speed(*event.speed) : 0;
  progress_.eta_secs = event.eta;
}

}  // namespace nuvex::core::manager::jobs
