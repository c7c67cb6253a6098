/*
 * Each test lays out tools on disk or publishes releases on a local host, starts a Core and runs
 * one tool operation. It then checks the outcome along with the events sent, the requests the host
 * saw, the files installed or the ffmpeg path in use. The layout has to come before start(),
 * because the Core makes its own ffmpeg check in the background. Tests whose later checks depend
 * on that result wait for it first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/tool_updates.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "support/core_fixture.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/release_host/published_tools.hpp"

// The Core's tool operations against the release host stand-in: the set-up run with its events,
// the yt-dlp update, and ffmpeg before media work.
namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace rh = nuvex::testing::release_host;
using namespace std::chrono_literals;
using nuvex::testing::fake_tools::write_answering_tool;
using nuvex::testing::fixtures::eventually;
using testing::CoreHome;

// A Core whose tools come from a release host of the test's; the tools folder and PATH folder are
// laid out before it starts.
struct ToolsCore {
  // Order matters: `published` is built from `host` and `home`, so both come before it. `core`
  // comes last, so this reference to it is dropped while the host still exists.
  CoreHome home = CoreHome::make();
  std::unique_ptr<rh::ReleaseHost> host = rh::ReleaseHost::start().value();
  rh::PublishedTools published{*host, home.dir.path() / "made"};
  std::shared_ptr<Core> core;

  fs::path tools() const { return home.data / "tools"; }
  void managed(std::initializer_list<const char*> names) const {
    fs::create_directories(tools());
    for (const char* name : names) EXPECT_TRUE(write_answering_tool(tools() / name, name));
  }
  void start() {
    CoreOptions options = home.options();
    options.tool_sources =
        video::releases::with_release_host(video::releases::ToolSources{}, host->base(), host->ca_file()).value();
    core = start_core(options).value();
    home.ends.watch(*core);
  }
  detail::CoreMembers& members() const { return detail::members(*core); }
  // The toolsProgress events among `events`, as "tool downloaded/total".
  static std::vector<std::string> progress_of(const std::vector<CoreEvent>& events) {
    std::vector<std::string> seen;
    for (const CoreEvent& event : events) {
      if (const auto* p = std::get_if<event::ToolsProgress>(&event)) {
        // A report without a total ends in a dash: 0 bytes of an unknown size for deno gives "deno
        // 0/-".
        seen.push_back(p->tool + " " + std::to_string(p->downloaded) + "/" + (p->total ? std::to_string(*p->total) : "-"));
      }
    }
    return seen;
  }
};

TEST(EnsureTools, AllManagedSendsNoEventAndKeepsTheManagedFfmpeg) {
  ToolsCore t;
  t.managed({"yt-dlp", "ffmpeg", "ffprobe", "deno"});
  t.start();
  // Subscribed after the start, so the events drained below are those sent from here on.
  auto listener = t.core->subscribe();
  auto status = ensure_tools(*t.core);
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(status->ffmpeg.path, t.tools() / "ffmpeg");
  EXPECT_EQ(t.members().ffmpeg_location(), t.tools() / "ffmpeg");
  EXPECT_EQ(t.core->engine()->config()->ffmpeg_path, t.tools() / "ffmpeg");
  EXPECT_TRUE(ToolsCore::progress_of(testing::drain(listener)).empty());
  // With all four tools in place the run must not even ask the host for a release.
  EXPECT_TRUE(t.host->requests().empty());
}

// Only ffmpeg is published, so deno has nothing to install from. The run must still go on to
// ffmpeg, then report deno's error and leave the location as the start found it.
TEST(EnsureTools, AFailedDenoFailsTheRunAfterFfmpegIsInstalledAndTheLocationWaits) {
  ToolsCore t;
  t.managed({"yt-dlp"});
  // The start's own check finds this ffmpeg first.
  ASSERT_TRUE(write_answering_tool(t.home.path_folder() / "ffmpeg", "ffmpeg"));
  t.published.ffmpeg();
  t.start();
  // Without this wait the start's check could still be under way, and the location compared after
  // the run would not show whether the run had changed it.
  ASSERT_TRUE(eventually([&] { return t.members().ffmpeg_location() == t.home.path_folder() / "ffmpeg"; }));
  auto listener = t.core->subscribe();
  auto status = ensure_tools(*t.core);
  ASSERT_FALSE(status.has_value());
  EXPECT_TRUE(status.error().starts_with("deno: ")) << status.error();
  EXPECT_TRUE(fs::exists(t.tools() / "ffprobe")) << "ffmpeg's install ran after deno's failed";
  EXPECT_EQ(t.members().ffmpeg_location(), t.home.path_folder() / "ffmpeg") << "no refresh after a failure";
  // Every report became one event, in order: deno's start, then ffmpeg's whole install.
  const auto progress = ToolsCore::progress_of(testing::drain(listener));
  // At least four reports: deno's start, ffmpeg's start, one or more in between and ffmpeg's
  // completion. The loop below therefore begins at 1, past the single deno entry.
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(progress.front(), "deno 0/-");
  EXPECT_EQ(progress[1], "ffmpeg 0/-");
  EXPECT_EQ(progress.back(), "ffmpeg 0/-") << "the completion report";
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_TRUE(progress[i].starts_with("ffmpeg ")) << progress[i];
}

TEST(UpdateYtdlp, InstallsWithoutEventsAndAnswersTheOutcome) {
  ToolsCore t;
  t.published.ytdlp();
  t.start();
  auto listener = t.core->subscribe();
  auto update = update_ytdlp(*t.core);
  ASSERT_TRUE(update.has_value()) << update.error();
  // No yt-dlp was laid out, so the outcome carries no earlier version, only the one installed.
  EXPECT_EQ(*update, video::tools::ToolUpdate(video::tools::tool_update::Updated{std::nullopt, "2025.11.12"}));
  EXPECT_TRUE(ToolsCore::progress_of(testing::drain(listener)).empty());
}

TEST(EnsureFfmpeg, WithBothPresentNoLockIsTakenAndTheEngineIsLeftAlone) {
  ToolsCore t;
  t.managed({"ffmpeg", "ffprobe"});
  t.start();
  // The start's own check has handed the engine its configuration.
  ASSERT_TRUE(eventually([&] { return t.core->engine()->config()->ffmpeg_path == t.tools() / "ffmpeg"; }));
  // Taken only once the start's check has set the path; a snapshot from before it would be
  // replaced by that check and fail the last comparison.
  const auto config = t.core->engine()->config();
  // The test holds the install lock during the call, so an ensure_ffmpeg that tried to take it
  // could not finish within the 30 s.
  auto held = t.members().video_tools()->lock_installs();
  ASSERT_TRUE(held.has_value());
  auto ensured = std::async(std::launch::async, [&] { return ensure_ffmpeg(*t.core); });
  ASSERT_EQ(ensured.wait_for(30s), std::future_status::ready) << "it waited for the lock";
  EXPECT_TRUE(ensured.get().has_value());
  EXPECT_EQ(t.core->engine()->config(), config) << "the same configuration object";
}

// ffprobe is missing, so one call has to install. The single request holds whichever call comes
// first: the other must find both tools present rather than fetch the archive again.
TEST(EnsureFfmpeg, TwoCallsWithoutFfprobeDownloadOnce) {
  ToolsCore t;
  t.managed({"ffmpeg"});
  t.published.ffmpeg();
  t.start();
  auto first = std::async(std::launch::async, [&] { return ensure_ffmpeg(*t.core); });
  auto second = std::async(std::launch::async, [&] { return ensure_ffmpeg(*t.core); });
  EXPECT_TRUE(first.get().has_value());
  EXPECT_TRUE(second.get().has_value());
  EXPECT_EQ(t.published.asked(rh::kFfmpegArchive), 1u);
  EXPECT_TRUE(fs::exists(t.tools() / "ffprobe"));
  // The location must name the managed ffmpeg after the install, not just have the files on disk.
  EXPECT_EQ(t.members().ffmpeg_location(), t.tools() / "ffmpeg");
}

TEST(EnsureFfmpeg, AStopDuringTheDownloadIsCancelledAndFreesTheLock) {
  ToolsCore t;
  t.published.ffmpeg();
  // The stall keeps the download unfinished, so the stop below arrives while it is in progress.
  t.host->fault_file(rh::kFfmpegRepo, "latest", rh::kFfmpegArchive, rh::FileFault::stalled, 1000);
  t.start();
  std::stop_source cancel;
  auto ensured = std::async(std::launch::async, [&] { return ensure_ffmpeg(*t.core, cancel.get_token()); });
  // Once the host has been asked for the archive, the call is past its checks and holds the
  // download; a stop sent earlier would test a different path.
  ASSERT_TRUE(eventually([&] { return t.published.asked(rh::kFfmpegArchive) == 1; }));
  cancel.request_stop();
  ASSERT_EQ(ensured.wait_for(30s), std::future_status::ready);
  auto outcome = ensured.get();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), video::errors::VideoError(video::errors::VideoError::Cancelled{}).message());
  // Taken on another thread so that a lock still held shows up as a timeout of the wait.
  auto lock = std::async(std::launch::async, [&] { return t.members().video_tools()->lock_installs().has_value(); });
  ASSERT_EQ(lock.wait_for(30s), std::future_status::ready) << "the lock is free";
  EXPECT_TRUE(lock.get());
  t.host->release_stalls();
}

}  // namespace
}  // namespace nuvex::core::manager::core
