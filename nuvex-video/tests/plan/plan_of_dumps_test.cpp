/*
 * Runs recorded tool dumps through the JSON probe and checks which alternative of the plan variant
 * comes out: direct streams for a DASH row, a tool run for an HLS row, or a tool run asked for
 * outright. A test turns a dump into a VideoInfo, picks one of its choices and hands both to the
 * VideoTools that the fixture builds. The helpers report trouble as non-fatal failures and still
 * return a value, so the test body carries on after them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include <unistd.h>

#include "nuvex-video/plan/download_plan.hpp"
#include "nuvex-video/probe/probe_from_json.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::video::plan {
namespace {

using records::VideoInfo;

// A dump the tool printed for one of the served test pages, read as the probe reads it.
VideoInfo video_of_dump(std::string_view name) {
  const auto path = std::filesystem::path(VANDU_SOURCE_DIR) / "nuvex-video/tests/tool_json/dumps" / name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto probe = probe::probe_from_ytdlp_json(text.str());
  // ASSERT macros cannot be used in a function that returns a value, so a failed probe or another
  // alternative is recorded here and ends in an empty VideoInfo.
  EXPECT_TRUE(probe) << name;
  const auto* video = probe ? std::get_if<VideoInfo>(&*probe) : nullptr;
  EXPECT_NE(video, nullptr) << name;
  return video != nullptr ? *video : VideoInfo{};
}

// The result refers into the given video, which must outlive it. An unknown id records a failure
// and yields the static empty row, because a reference to a local one would dangle.
const records::Choice& row(const VideoInfo& video, std::string_view id) {
  for (const records::Choice& choice : video.choices) {
    if (choice.id == id) return choice;
  }
  ADD_FAILURE() << "no row " << id;
  static const records::Choice none;
  return none;
}

class PlanOfDumps : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // in one process share the name, and TearDown empties it between them.
    folder_ = std::filesystem::temp_directory_path() / ("vandu-plan-" + std::to_string(::getpid()));
    tools_ = service::VideoTools::create(folder_, tools::VideoConfig{});
    options_.output_dir = "/videos";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
  std::shared_ptr<service::VideoTools> tools_;
  records::OutputOptions options_;
};

TEST_F(PlanOfDumps, TheDashRowIsTwoDirectStreamsVideoFirst) {
  const VideoInfo video = video_of_dump("dash_on_demand.json");
  const VideoDownloadPlan plan = tools_->plan_download(video, row(video, "v240p"), options_, {});
  const auto* accelerated = std::get_if<AcceleratedPlan>(&plan);
  ASSERT_NE(accelerated, nullptr);
  ASSERT_EQ(accelerated->streams.size(), 2u);
  EXPECT_EQ(accelerated->streams[0].role, StreamRole::video);
  EXPECT_EQ(accelerated->streams[0].url, "http://127.0.0.1:8000/dash/video.mp4");
  EXPECT_EQ(accelerated->streams[1].role, StreamRole::audio);
  EXPECT_EQ(accelerated->output, std::filesystem::path("/videos") / (video.title + " [" + video.id + "].mp4"));
}

TEST_F(PlanOfDumps, AnHlsRowIsAToolRunForItsPlaylist) {
  const VideoInfo video = video_of_dump("hls_two_variants.json");
  ASSERT_FALSE(video.choices.empty());
  const VideoDownloadPlan plan = tools_->plan_download(video, video.choices.front(), options_, {});
  const auto* run = std::get_if<command_line::YtDlpRun>(&plan);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->reason.ends_with(" uses m3u8_native (not a single HTTP file)")) << run->reason;
}

TEST_F(PlanOfDumps, TheToolPlanIsForced) {
  const VideoInfo video = video_of_dump("dash_on_demand.json");
  // The same row becomes direct streams through plan_download, so the tool run here comes from the
  // call and not from the row.
  const VideoDownloadPlan plan = tools_->ytdlp_plan(video, row(video, "v240p"), options_, {});
  const auto* run = std::get_if<command_line::YtDlpRun>(&plan);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->reason, "forced");
}

}  // namespace
}  // namespace nuvex::video::plan
