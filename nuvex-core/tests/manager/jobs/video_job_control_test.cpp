/*
 * Checks how VideoJobControl turns yt-dlp reports and stage calls into the progress of a video
 * job. FoldCase rows feed one or more reports to a control in a known state, and StageCase rows
 * call stage setters on one that is downloading. Both then read progress() and compare its fields,
 * so that values which have to survive a call are checked along with those that change. The plain
 * tests at the end cover the step labels, the stream states and the order of two stops.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/video_job.hpp"
#include "nuvex-core/manager/jobs/video_stage_labels.hpp"
#include "nuvex-video/progress/postprocessor_stage.hpp"

// The stage texts of a video job and how the video tool's reports fold into its progress.
namespace nuvex::core::manager::jobs::video_control {
namespace {

using store::DownloadStatus;
using video::progress::YtdlpProgress;
using video::progress::YtdlpStage;

// Takes the record by value, so a row can write downloading({.percent = 42.5}) and name only the
// figures it is about. The stage is set last, whatever the record held.
YtdlpProgress downloading(YtdlpProgress record) {
  record.stage = YtdlpStage::Downloading;
  return record;
}

struct FoldCase {
  std::string name;
  // Applied in order to the same control, so a row with two reports shows what the second one
  // keeps or clears.
  std::vector<YtdlpProgress> events;
  // What the progress holds after every event, from a control that was downloading at 100 B/s
  // under "yt-dlp: forced".
  std::optional<std::string> stage{};
  std::optional<double> fraction{};
  std::optional<std::uint64_t> total{};
  // The default is 0 although the control starts at 100 B/s, because a downloading report without
  // a speed clears the old one. Rows that expect 100 use reports that leave the speed alone.
  std::uint64_t speed = 0;
  DownloadStatus status = DownloadStatus::downloading;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> eta{};
};

class ApplyYtdlpEvent : public ::testing::TestWithParam<FoldCase> {};

TEST_P(ApplyYtdlpEvent, FoldsTheReports) {
  const FoldCase& c = GetParam();
  VideoJobControl control;
  control.set_stage_ytdlp("forced");
  control.apply_ytdlp_event(downloading({.speed = 100.0}));
  // The downloading report above carries no fragment count and so clears the stage; it has to be
  // set again for the rows to start from "yt-dlp: forced".
  control.set_stage_ytdlp("forced");
  for (const YtdlpProgress& event : c.events) control.apply_ytdlp_event(event);
  const VideoProgress p = control.progress();
  EXPECT_EQ(p.stage, c.stage);
  EXPECT_EQ(p.fraction, c.fraction);
  EXPECT_EQ(p.total, c.total);
  EXPECT_EQ(p.speed, c.speed);
  EXPECT_EQ(p.status, c.status);
  EXPECT_EQ(p.downloaded, c.downloaded);
  EXPECT_EQ(p.eta_secs, c.eta);
}

// The largest speed the progress can hold. A report of 1e30 lies far above it and must be capped,
// since converting such a double to an integer is undefined.
constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();

// Percents become shares held between 0 and 1: 42.5 gives 0.425, 150 gives 1 and -5 gives 0. A
// report with a total clears the share even if it has a percent, while a percent alone keeps the
// earlier total of 1000. An empty downloading report drops the share but keeps the 900 bytes.
// Post-processor reports switch to processing and set the speed to 0. Starting replaces just the
// stage and Finished changes nothing, so both leave the 100 B/s standing.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApplyYtdlpEvent,
    ::testing::Values(
        FoldCase{"FragmentCountWithoutIndex", {downloading({.fragment_count = 40})}, "Fragment 0 of 40"},
        FoldCase{"FragmentIndexAndCount",
                 {downloading({.downloaded_bytes = 500, .eta = 7, .fragment_index = 3, .fragment_count = 40})},
                 "Fragment 3 of 40", std::nullopt, std::nullopt, 0, DownloadStatus::downloading, 500, 7},
        FoldCase{"NoFragmentCountClearsTheStage", {downloading({.fragment_index = 3})}, std::nullopt},
        FoldCase{"PercentAboveAHundredIsWhole", {downloading({.percent = 150.0})}, std::nullopt, 1.0},
        FoldCase{"NegativePercentIsNothing", {downloading({.percent = -5.0})}, std::nullopt, 0.0},
        FoldCase{"APercentIsAShare", {downloading({.percent = 42.5})}, std::nullopt, 0.425},
        FoldCase{"ATotalAfterPercentsClearsTheFraction",
                 {downloading({.percent = 30.0}), downloading({.total_bytes = 1000, .percent = 40.0})}, std::nullopt,
                 std::nullopt, 1000},
        FoldCase{"APercentWithoutTotalKeepsTheTotal",
                 {downloading({.total_bytes = 1000}), downloading({.percent = 50.0})}, std::nullopt, 0.5, 1000},
        FoldCase{"NeitherClearsTheFraction", {downloading({.percent = 50.0}), downloading({})}, std::nullopt},
        FoldCase{"ABytesCountStaysWhenTheNextHasNone",
                 {downloading({.downloaded_bytes = 900}), downloading({})}, std::nullopt, std::nullopt,
                 std::nullopt, 0, DownloadStatus::downloading, 900},
        FoldCase{"ANegativeSpeedIsNothing", {downloading({.speed = -3.0})}, std::nullopt},
        FoldCase{"ASpeedIsTruncated", {downloading({.speed = 12.9})}, std::nullopt, std::nullopt, std::nullopt, 12},
        FoldCase{"AHugeSpeedIsTheLargest", {downloading({.speed = 1e30})}, std::nullopt, std::nullopt, std::nullopt,
                 kMax},
        FoldCase{"NotANumberIsNoSpeed", {downloading({.speed = std::numeric_limits<double>::quiet_NaN()})},
                 std::nullopt},
        FoldCase{"ModifyChaptersIsSponsorBlock",
                 {YtdlpProgress{.stage = video::progress::postprocessor_stage("ModifyChapters")}},
                 "Applying SponsorBlock", std::nullopt, std::nullopt, 0, DownloadStatus::processing},
        FoldCase{"MergerMerges", {YtdlpProgress{.stage = video::progress::postprocessor_stage("FFmpegMerger")}},
                 "Merging video and audio", std::nullopt, std::nullopt, 0, DownloadStatus::processing},
        FoldCase{"StartingChangesOnlyTheStage", {YtdlpProgress{.stage = YtdlpStage::Starting}}, "Starting",
                 std::nullopt, std::nullopt, 100},
        FoldCase{"FinishedChangesNothing", {YtdlpProgress{.stage = YtdlpStage::Finished, .percent = 100.0}},
                 "yt-dlp: forced", std::nullopt, std::nullopt, 100}),
    [](const auto& info) { return info.param.name; });

struct StageCase {
  std::string name;
  // Calls the setter under test; a row may make several calls to prepare the stage first.
  std::function<void(VideoJobControl&)> set;
  std::string stage;
  DownloadStatus status;
  // Tells the setters that end the transfer, with speed 0, from those that only change the text.
  std::uint64_t speed;
};

class StageSetters : public ::testing::TestWithParam<StageCase> {};

// From a control that is downloading at 100 B/s.
TEST_P(StageSetters, ReplaceTheStage) {
  const StageCase& c = GetParam();
  VideoJobControl control;
  // Gives the control a speed to lose; the report also clears the stage, so the text checked below
  // comes from the setter.
  control.apply_ytdlp_event(downloading({.speed = 100.0}));
  c.set(control);
  const VideoProgress p = control.progress();
  EXPECT_EQ(p.stage, c.stage);
  EXPECT_EQ(p.status, c.status);
  EXPECT_EQ(p.speed, c.speed);
}

// Cutting and muxing are the calls that move the job to processing and set its speed to 0.
// set_stage_postprocess changes only the text and adds the suffix as it is, so the caller supplies
// the blank in " 40%".
INSTANTIATE_TEST_SUITE_P(
    Rows, StageSetters,
    ::testing::Values(
        StageCase{"PreparingTools", [](VideoJobControl& c) { c.set_stage_preparing_tools(); }, "Preparing yt-dlp",
                  DownloadStatus::downloading, 100},
        StageCase{"Resolving", [](VideoJobControl& c) { c.set_stage_resolving(); }, "Resolving formats",
                  DownloadStatus::downloading, 100},
        StageCase{"Ytdlp", [](VideoJobControl& c) { c.set_stage_ytdlp("forced"); }, "yt-dlp: forced",
                  DownloadStatus::downloading, 100},
        StageCase{"FindingPart", [](VideoJobControl& c) { c.set_stage_finding_part(); }, "Finding the part",
                  DownloadStatus::downloading, 100},
        StageCase{"Cutting", [](VideoJobControl& c) { c.set_stage_cut_or_mux(true); }, "Cutting the part",
                  DownloadStatus::processing, 0},
        StageCase{"Muxing", [](VideoJobControl& c) { c.set_stage_cut_or_mux(false); }, "Muxing with ffmpeg",
                  DownloadStatus::processing, 0},
        StageCase{"PostprocessWithSuffix",
                  [](VideoJobControl& c) { c.set_stage_postprocess(YtdlpStage::Merging, " 40%"); },
                  "Merging video and audio 40%", DownloadStatus::downloading, 100},
        StageCase{"NoStepChangesNothing",
                  [](VideoJobControl& c) {
                    // A stage is set first so that ignoring the next call can be told from
                    // clearing the stage: Downloading has no step label, and "Resolving formats"
                    // has to remain.
                    c.set_stage_resolving();
                    c.set_stage_postprocess(YtdlpStage::Downloading, " 40%");
                  },
                  "Resolving formats", DownloadStatus::downloading, 100}),
    [](const auto& info) { return info.param.name; });

TEST(StepLabels, EveryPostProcessingStepHasItsLabel) {
  const std::vector<std::pair<YtdlpStage, std::string>> rows = {
      {YtdlpStage::Merging, "Merging video and audio"}, {YtdlpStage::CuttingSection, "Cutting the part"},
      {YtdlpStage::ExtractingAudio, "Extracting audio"}, {YtdlpStage::Converting, "Converting"},
      {YtdlpStage::Subtitles, "Embedding subtitles"},    {YtdlpStage::Thumbnail, "Embedding thumbnail"},
      {YtdlpStage::Metadata, "Writing metadata"},        {YtdlpStage::SponsorBlock, "Applying SponsorBlock"},
      {YtdlpStage::MovingFiles, "Moving file"},          {YtdlpStage::PostProcessing, "Post-processing"}};
  // The number of the step is printed on failure, since the label alone does not tell which
  // enumerator was tried.
  for (const auto& [step, label] : rows) EXPECT_EQ(step_label(step), label) << static_cast<int>(step);
  // These stages are not post-processing steps, so they give no label rather than an empty text.
  for (YtdlpStage none : {YtdlpStage::Starting, YtdlpStage::Downloading, YtdlpStage::Finished}) {
    EXPECT_EQ(step_label(none), std::nullopt);
  }
}

TEST(StreamStatesValue, IsNoneWithoutStatesNotAnEmptyStreamsObject) {
  VideoJobControl none;
  EXPECT_EQ(stream_states_value(none), std::nullopt);
  VideoJobControl without_states;
  // This job was only created and never run, so it has no state to store. A control that holds
  // jobs but no states has to answer like one without jobs.
  without_states.add_engine_job(
      engine::core::JobHandle::create("https://example.test/v.mp4", engine::core::JobKind::Http, 0).job);
  EXPECT_EQ(stream_states_value(without_states), std::nullopt);
}

TEST(VideoStop, APauseThenACancelLeavesTheCancelAndTheTokenCancelled) {
  VideoJobControl control;
  control.stop(VideoStopMode::Pause);
  // A pause cancels the token as well, so work waiting on it ends in either mode; stop_mode then
  // tells which of the two was meant.
  EXPECT_TRUE(control.cancelled());
  // The second stop replaces the mode of the first, so a user who cancels a job that is still
  // pausing gets the cancel.
  control.stop(VideoStopMode::Cancel);
  EXPECT_EQ(control.stop_mode(), VideoStopMode::Cancel);
}

}  // namespace
}  // namespace nuvex::core::manager::jobs::video_control
