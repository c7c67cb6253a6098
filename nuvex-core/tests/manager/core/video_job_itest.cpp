/*
 * Runs video items from start to end with real tools against local pages and checks their status,
 * file, progress, log and error text. VideoCore is used in a fixed order: lay out the tools, start
 * the Core, which also subscribes the listener, add an item, start that item and wait on its
 * events. Events taken while waiting are kept in `seen`, so progress can be gone through after the
 * job has ended. Tests that need a job to be caught midway leave the server's rate limit in place
 * at first, and the others lift it before they begin.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/placement/partial_data.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "support/core_fixture.hpp"
#include "testing/video_fixtures/ffprobe_entries.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/release_host/published_tools.hpp"
#include "testing/video_fixtures/video_fixtures.hpp"

// Video items through the Core with Debian's yt-dlp (2023.03.04, behind the shim of
// testing/fake_tools/yt-dlp-2023) as the custom yt-dlp, Debian's ffmpeg and ffprobe on PATH and
// the npm deno in the tools folder, from the loopback pages of testing/video_fixtures/.
namespace nuvex::core::manager::core::video_jobs {
namespace {

namespace fs = std::filesystem;
namespace rh = nuvex::testing::release_host;
using store::DownloadStatus;
using testing::CoreHome;

const fs::path kShim = fs::path(VANDU_SOURCE_DIR) / "testing" / "fake_tools" / "yt-dlp-2023";
const fs::path kDeno = fs::path(VANDU_SOURCE_DIR) / "testing/deno/node_modules/@deno/linux-x64-glibc/deno";

// Checks the same paths that lay_out_tools links to, so the links it makes have targets.
bool real_tools_installed() {
  return fs::exists("/usr/bin/yt-dlp") && fs::exists("/usr/bin/ffmpeg") && fs::exists("/usr/bin/ffprobe") &&
         fs::exists(kDeno);
}

// A macro, because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave the test running.
#define SKIP_WITHOUT_REAL_TOOLS() \
  if (!real_tools_installed()) GTEST_SKIP() << "yt-dlp, ffmpeg or the npm deno is missing (scripts/setup installs them)"

// A Core with the real tools, its installs from a release host of the test's.
struct VideoCore {
  // Members are destroyed in reverse order, so the listener and this hold on the Core go before
  // the release host and the home whose folders the Core works in.
  CoreHome home = CoreHome::make();
  std::unique_ptr<rh::ReleaseHost> host = rh::ReleaseHost::start().value();
  // Null until start() has run, as are the listener and everything that depends on them.
  std::shared_ptr<Core> core;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> listener;
  std::vector<CoreEvent> seen;

  fs::path tools() const { return home.data / "tools"; }
  // The tools laid out: Debian's ffmpeg and ffprobe on PATH, the npm deno managed.
  void lay_out_tools(bool with_deno = true) const {
    fs::create_directories(home.path_folder());
    for (const char* name : {"ffmpeg", "ffprobe"}) fs::create_symlink(fs::path("/usr/bin") / name, home.path_folder() / name);
    fs::create_directories(tools());
    if (with_deno) fs::create_symlink(kDeno, tools() / "deno");
  }
  void start(const std::string& settings_patch) {
    CoreOptions options = home.options();
    // Tool installs are pointed at the test's own host. This has to be in the options before
    // start_core takes them.
    options.tool_sources =
        video::releases::with_release_host(video::releases::ToolSources{}, host->base(), host->ca_file()).value();
    core = start_core(options).value();
    home.ends.watch(*core);
    ASSERT_TRUE(core->update_settings(json::parse(settings_patch).value()));
    // Subscribed after the settings patch, so `seen` begins with what the test itself does next.
    listener.emplace(core->subscribe());
  }
  void start_with_shim(std::string extra = "") {
    // `extra` lands inside the "video" object right after "accelerate":false, so it has to begin
    // with a comma, as in ,"fileTemplate":"x.%(ext)s".
    start(R"({"video":{"ytdlpPath":")" + kShim.string() + R"(","accelerate":false)" + extra + "}}");
  }
  // A video item for the page, added stopped.
  store::DownloadItem add(const std::string& page, const std::string& request, std::string file_name = "My clip.mp4") {
    capture::NewDownload download;
    download.url = page;
    download.kind = engine::records::DownloadKind::video;
    download.file_name = std::move(file_name);
    download.category = "video";
    download.request = json::parse(request).value();
    auto added = core->add_items({std::move(download)}, capture::StartMode(capture::start_mode::Later{}));
    EXPECT_TRUE(added) << added.error();
    return added->front();
  }
  // Waits for the item's update to one of the statuses; the item then, or none in time.
  std::optional<store::DownloadItem> wait_for(const std::string& id, std::initializer_list<DownloadStatus> statuses) {
    // Takes events from the listener and does not look back into `seen`, so a status passed over
    // by an earlier wait is not found again. Callers list failed beside the status they hope for,
    // which ends the wait at once when a job fails instead of letting the time run out.
    while (testing::wait_for_event(*listener, "itemUpdated", seen)) {
      const auto* updated = std::get_if<event::ItemUpdated>(&seen.back());
      if (updated == nullptr || updated->item.id != id) continue;
      for (DownloadStatus status : statuses) {
        if (updated->item.status == status) return updated->item;
      }
    }
    return std::nullopt;
  }
  // Waits until the item's progress shows bytes fetched.
  bool wait_for_bytes(const std::string& id) {
    // One progress event can carry entries of several items, so each entry's id is checked. Bytes
    // above 0 tell a test that the tool is fetching and the job can be interrupted midway.
    while (testing::wait_for_event(*listener, "progress", seen)) {
      const auto* progress = std::get_if<event::Progress>(&seen.back());
      for (const jobs::JobProgress& entry : progress->entries) {
        if (entry.id == id && entry.downloaded > 0) return true;
      }
    }
    return false;
  }
  // Looks only through events that earlier waits have collected and takes none from the listener,
  // so call it after waiting for the job's end.
  std::vector<jobs::JobProgress> progress_of(const std::string& id) const {
    std::vector<jobs::JobProgress> entries;
    for (const CoreEvent& event : seen) {
      if (const auto* p = std::get_if<event::Progress>(&event)) {
        for (const jobs::JobProgress& entry : p->entries) {
          if (entry.id == id) entries.push_back(entry);
        }
      }
    }
    return entries;
  }
};

// ffprobe's codec types of the file's streams, one a line.
std::string stream_types(const fs::path& file) {
  return nuvex::testing::video_fixtures::ffprobe_entries(file, "stream=codec_type");
}

TEST(RealVideoJob, TheHlsPageCompletesUnderTheItemsOwnNameWithVideoAndAudio) {
  SKIP_WITHOUT_REAL_TOOLS();
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  ASSERT_TRUE(site.nginx->lift_limit_rate());
  // Made before the VideoCore, so it catches the job's lines from the beginning and outlives the
  // Core that writes them.
  log::CapturedLog log;
  VideoCore v;
  v.lay_out_tools();
  v.start_with_shim();
  const store::DownloadItem item = v.add(site.url("hls/master.m3u8"), R"({"options":{}})");
  v.core->start_items({item.id});
  const auto done = v.wait_for(item.id, {DownloadStatus::completed, DownloadStatus::failed});
  ASSERT_TRUE(done) << "no end in time";
  ASSERT_EQ(done->status, DownloadStatus::completed) << done->error.value_or("");
  EXPECT_EQ(done->file_name, "My clip.mp4");
  EXPECT_EQ(done->category, "video");
  const fs::path file = done->save_dir / done->file_name;
  ASSERT_TRUE(fs::is_regular_file(file)) << file;
  // The stored size has to be that of the finished file on disk, not a figure the tool gave on the
  // way.
  EXPECT_EQ(done->size, fs::file_size(file));
  const std::string types = stream_types(file);
  EXPECT_NE(types.find("video"), std::string::npos) << types;
  EXPECT_NE(types.find("audio"), std::string::npos) << types;
  // The job's stages in order.
  const std::string prefix = "video job " + item.id + ": ";
  EXPECT_TRUE(log.contains(prefix + "Preparing yt-dlp"));
  EXPECT_TRUE(log.contains(prefix + "Resolving formats"));
  EXPECT_TRUE(log.contains(prefix + "yt-dlp: forced"));
  // The tool tells the size here, so its share shows as bytes of that size (no fraction).
  const auto progress = v.progress_of(item.id);
  ASSERT_FALSE(progress.empty());
  // Progress may stand still but not fall back: 0, 40, 40, 90 passes, while 90 followed by 40
  // fails.
  std::uint64_t before = 0;
  for (const jobs::JobProgress& entry : progress) {
    EXPECT_GE(entry.downloaded, before);
    before = entry.downloaded;
  }
}

// The lines of the log naming the item's stage.
std::size_t stage_lines(log::CapturedLog& log, const std::string& id, const std::string& stage) {
  // The item's id is part of the text looked for, so lines of other jobs do not count.
  std::size_t count = 0;
  for (const std::string& line : log.sink().lines()) {
    if (line.find("video job " + id + ": " + stage) != std::string::npos) ++count;
  }
  return count;
}

TEST(RealVideoJob, APauseDuringTheRunEndsPausedAndTheNextStartProbesAgain) {
  SKIP_WITHOUT_REAL_TOOLS();
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  log::CapturedLog log;
  VideoCore v;
  v.lay_out_tools();
  v.start_with_shim();
  // The rate limit stays on for this page, which keeps the job running long enough to be paused
  // after its first bytes.
  const store::DownloadItem item = v.add(site.url("slow/hls/master.m3u8"), "{}");
  v.core->start_items({item.id});
  ASSERT_TRUE(v.wait_for_bytes(item.id));
  v.core->pause_items({item.id});
  // Completed is listed as well: a run that finishes before the pause takes hold then fails on its
  // status and not on a wait that runs out.
  const auto paused = v.wait_for(item.id, {DownloadStatus::paused, DownloadStatus::failed, DownloadStatus::completed});
  ASSERT_TRUE(paused);
  EXPECT_EQ(paused->status, DownloadStatus::paused) << paused->error.value_or("");
  EXPECT_EQ(paused->resume, std::nullopt) << "the video tool leaves no resume value";
  EXPECT_EQ(paused->error, std::nullopt);

  // Lifted only now, so that the second run can finish quickly.
  ASSERT_TRUE(site.nginx->lift_limit_rate());
  v.core->start_items({item.id});
  const auto done = v.wait_for(item.id, {DownloadStatus::completed, DownloadStatus::failed});
  ASSERT_TRUE(done);
  EXPECT_EQ(done->status, DownloadStatus::completed) << done->error.value_or("");
  // One line for each of the two starts; a single one would mean that the second run reused the
  // first probe.
  EXPECT_EQ(stage_lines(log, item.id, "Resolving formats"), 2u) << "every start probes afresh";
}

TEST(RealVideoJob, ARedownloadStopsTheRunAndItsWorkFolderGoes) {
  SKIP_WITHOUT_REAL_TOOLS();
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  VideoCore v;
  v.lay_out_tools();
  v.start_with_shim();
  const store::DownloadItem item = v.add(site.url("slow/hls/master.m3u8"), "{}");
  const fs::path work = item.save_dir / placement::video_work_dir_name(item.id);
  // The test makes the work folder itself, with a folder inside, so there is surely something to
  // remove and the removal has to reach below the top level.
  fs::create_directories(work / "streams");
  v.core->start_items({item.id});
  ASSERT_TRUE(v.wait_for_bytes(item.id));
  // The stopped run has shown its bytes, so the limit is no longer needed and would only slow the
  // new run down.
  ASSERT_TRUE(site.nginx->lift_limit_rate());
  ASSERT_TRUE(v.core->redownload(item.id));
  // The stopped job has ended before the new one began.
  EXPECT_FALSE(fs::exists(work));
  const auto done = v.wait_for(item.id, {DownloadStatus::completed, DownloadStatus::failed});
  ASSERT_TRUE(done);
  EXPECT_EQ(done->status, DownloadStatus::completed) << done->error.value_or("");
  // Checked again, as the completed second run must not leave a work folder behind either.
  EXPECT_FALSE(fs::exists(work));
}

// One row of the table below. An empty `error` means that the item has to complete. With `shim`
// false no custom yt-dlp is set, and the Core has to install one itself.
struct RealFailure {
  std::string name;
  std::string page;
  std::string request;
  std::string error;  // the text, or its beginning when `prefix`
  bool prefix = false;
  bool shim = true;
};

class RealVideoJobFailures : public ::testing::TestWithParam<RealFailure> {};

TEST_P(RealVideoJobFailures, FailWithTheirTexts) {
  SKIP_WITHOUT_REAL_TOOLS();
  const RealFailure& c = GetParam();
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  ASSERT_TRUE(site.nginx->lift_limit_rate());
  VideoCore v;
  v.lay_out_tools();
  if (c.shim) {
    v.start_with_shim();
  } else {
    // Without a custom path the install goes to the test's release host, where this test sets up
    // no release for it to fetch.
    v.start(R"({"video":{"accelerate":false}})");
  }
  const store::DownloadItem item = v.add(site.url(c.page), c.request);
  v.core->start_items({item.id});
  const auto done = v.wait_for(item.id, {DownloadStatus::completed, DownloadStatus::failed});
  ASSERT_TRUE(done);
  ASSERT_EQ(done->status, c.error.empty() ? DownloadStatus::completed : DownloadStatus::failed)
      << done->error.value_or("");
  // A completed row ends here, before the error text is looked at.
  if (c.error.empty()) return;
  if (c.prefix) {
    EXPECT_TRUE(done->error->starts_with(c.error)) << *done->error;
  } else {
    // Compares the optional itself, so an item without an error text fails the check without being
    // dereferenced.
    EXPECT_EQ(done->error, c.error);
  }
}

// The two "section" rows mark both sides of a limit: with the end at 6, a part starting at 5.5 is
// refused and one starting at 5.0 is downloaded. Rows with `prefix` set compare only the
// beginning, as what follows comes from the tool or the failed install. In the last row the
// closing `true, false` are `prefix` and `shim`. The lambda makes each row's name part of its
// test's name, so names have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, RealVideoJobFailures,
    ::testing::Values(
        RealFailure{"AMissingPage", "missing.html", "{}", "yt-dlp failed (exit code 1): ", true},
        RealFailure{"TwoVideosAreAPlaylistEvenWithNoPlaylist", "two_videos.html", "{}",
                    "This address is a playlist; pick its videos in the video dialog"},
        RealFailure{"APartStartingHalfASecondBeforeTheEnd", "json_ld.html", R"({"section":{"start":5.5,"end":6}})",
                    "The chosen part starts after the end of the video"},
        RealFailure{"APartStartingASecondBeforeTheEndIsDownloaded", "json_ld.html",
                    R"({"section":{"start":5.0,"end":6}})", ""},
        RealFailure{"NoYtdlpAndAnInstallThatFails", "video.html", "{}", "installing yt-dlp: yt-dlp: ", true, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nuvex::core::manager::core::video_jobs
