#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"
#include "support/core_fixture.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fake_tools/fake_ytdlp.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/proc_table.hpp"

// A running video job stopped by the Core's own paths: its shutdown and a deletion for good, over
// a scripted yt-dlp whose download runs until it is killed.
namespace nuvex::core::manager::core::video_stops {
namespace {

namespace fs = std::filesystem;
using store::DownloadStatus;
using testing::CoreHome;

const fs::path kDumps = fs::path(VANDU_SOURCE_DIR) / "nuvex-video" / "tests" / "tool_json" / "dumps";

struct RunningVideo {
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core;
  fs::path program;
  store::DownloadItem item;

  RunningVideo() {
    const fs::path tools = home.data / "tools";
    program = nuvex::testing::fake_tools::install_ytdlp_scenario(
                  tools, {{.out = nuvex::testing::fake_tools::dump_on_one_line(kDumps / "hls_two_variants.json")},
                          {.out = "[download]  10.0% of 1.00MiB at 1.00KiB/s ETA 15:00\n", .pause = true}})
                  .value();
    for (const char* name : {"deno", "ffmpeg", "ffprobe"}) {
      EXPECT_TRUE(nuvex::testing::fake_tools::write_answering_tool(tools / name, name));
    }
    core = start_core(home.options()).value();
    home.ends.watch(*core);
    capture::NewDownload download;
    download.url = "http://127.0.0.1:9/hls/master.m3u8";
    download.kind = engine::records::DownloadKind::video;
    download.file_name = "Clip.mp4";
    download.request = json::parse("{}").value();
    auto added = core->add_items({std::move(download)}, capture::StartMode(capture::start_mode::Later{}));
    EXPECT_TRUE(added) << added.error();
    item = added->front();
    fs::create_directories(work_dir() / "streams");
    core->start_items({item.id});
    // The download runs: the tool's second start.
    EXPECT_EQ(nuvex::testing::fake_tools::wait_for_starts(program, 2).size(), 2u);
  }
  fs::path work_dir() const { return item.save_dir / placement::video_work_dir_name(item.id); }
  // The download's tool has been killed.
  bool tool_ended() const {
    const auto starts = nuvex::testing::fake_tools::scenario_starts(program);
    return starts.size() == 2 &&
           nuvex::testing::fixtures::eventually([&] { return nuvex::testing::fixtures::ended(starts[1].pid); });
  }
};

TEST(VideoJobStops, TheShutdownPausesARunningVideoJob) {
  RunningVideo v;
  v.core->shutdown();
  const auto after = v.core->item(v.item.id);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, DownloadStatus::paused) << after->error.value_or("");
  EXPECT_EQ(after->resume, std::nullopt);
  EXPECT_EQ(v.core->running_job_count(), 0u);
  EXPECT_TRUE(fs::exists(v.work_dir())) << "a pause keeps the work folder";
  EXPECT_TRUE(v.tool_ended());
}

TEST(VideoJobStops, ADeletionForGoodEndsTheJobAndItsWorkFolderGoes) {
  RunningVideo v;
  ASSERT_TRUE(v.core->delete_items({v.item.id}, false, true));
  EXPECT_FALSE(v.core->item(v.item.id));
  EXPECT_TRUE(v.tool_ended());
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return !fs::exists(v.work_dir()); }));
}

}  // namespace
}  // namespace nuvex::core::manager::core::video_stops
