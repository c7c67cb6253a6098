#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "support/stream_server.hpp"
#include "testing/video_fixtures/ffprobe_entries.hpp"

// HLS and DASH items downloaded by the whole manager from nginx, with Debian's ffmpeg.
namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using store::DownloadStatus;
using testing::CoreHome;

std::string codec_types(const fs::path& file) {
  return nuvex::testing::video_fixtures::ffprobe_entries(file, "stream=codec_type");
}

using StreamItems = capture::testing::StreamServerTest;

TEST_F(StreamItems, AnAddedHlsStreamAndAConfirmedDashAddressCompleteInTheirCategoryFolders) {
  CoreHome home = CoreHome::make();
  // A few seconds each, so the progress pass sees them running.
  testing::store_settings(home, [](settings::Settings& s) {
    s.downloads.speed_limiter_enabled = true;
    s.downloads.speed_limit = 60'000;
  });
  auto core = home.start_with({});
  auto listener = core->subscribe();

  nuvex::core::capture::StreamArgs args;
  args.stream.url = nginx_->url("/hls/master.m3u8");
  args.stream.kind = "hls";
  args.title = "Talk";
  auto hls = core->add_stream(args);
  ASSERT_TRUE(hls) << hls.error();

  capture::NewDownload addition;
  addition.url = nginx_->url("/dash_av/manifest.mpd");
  auto pending = core->add_url(addition, nuvex::core::capture::CaptureSource::manual);
  EXPECT_EQ(pending.kind, engine::records::DownloadKind::dash);
  capture::CaptureDecision decision;
  decision.id = pending.id;
  auto dash = core->confirm_capture(decision);
  ASSERT_TRUE(dash) << dash.error();

  // Two downloads with their remux on a loaded machine: a generous bound of its own.
  std::vector<CoreEvent> seen;
  std::size_t completed = 0;
  const auto deadline = concurrency::steady_clock().now() + std::chrono::minutes(3);
  while (completed < 2) {
    auto event = listener.recv_until(concurrency::steady_clock(), deadline);
    if (!event && event.error().error == concurrency::WaitError::lagged) continue;
    ASSERT_TRUE(event) << "completed " << completed << " of 2";
    ASSERT_NE(event_type(*event), "failed");
    completed += event_type(*event) == "completed" ? 1 : 0;
    seen.push_back(std::move(*event));
  }
  std::vector<std::string> moving;
  for (const CoreEvent& e : seen) {
    if (const auto* p = std::get_if<event::Progress>(&e)) {
      for (const auto& entry : p->entries) {
        if (entry.downloaded > 0) moving.push_back(entry.id);
      }
    }
  }
  for (const store::DownloadItem& added : {*hls, *dash}) {
    auto item = core->item(added.id);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, DownloadStatus::completed) << item->url;
    EXPECT_EQ(item->save_dir, core->capture().category_folder(core->settings(), item->category)) << item->url;
    const fs::path file = item->save_dir / item->file_name;
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(codec_types(file), "video\naudio\n") << file;
    EXPECT_EQ(file.extension(), ".mp4");
    EXPECT_NE(std::find(moving.begin(), moving.end(), item->id), moving.end()) << "no progress of " << item->url;
  }
  EXPECT_EQ(core->item(hls->id)->file_name, "Talk.mp4");
  EXPECT_EQ(core->item(dash->id)->file_name, "manifest.mp4");
}

}  // namespace
}  // namespace nuvex::core::manager::core
