#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "tool_host.hpp"

namespace nuvex::video::service {
namespace {

using namespace std::chrono_literals;
using errors::VideoError;
using tools::ToolSource;

// One layout of the folders and releases, what the run must have fetched, and how it ends.
struct SetupRow {
  const char* name;
  std::function<void(ToolHost&)> lay_out;
  std::vector<std::string> fetched;  // the release archives asked for, in order
  std::string error;                 // empty: the run succeeds; else the start of its text
  VideoConfig config{};
};

// Only the first run() of an instance takes its config, since tools() keeps the service it has
// made; a later change has to go through set_config.
struct SetupPlace : ToolHost {
  // Filled by the sink of run() without a lock, so tests with two runs at once bring a sink of
  // their own.
  std::vector<tools::ToolProgress> reports_;
  std::expected<tools::ToolsStatus, VideoError> run(VideoConfig config = {}) {
    return tools(std::move(config)).install_video_tool([this](const tools::ToolProgress& p) { reports_.push_back(p); });
  }
  // Order and repeats are kept, so an archive asked for twice shows up twice and fails a row that
  // lists it once. Requests for other files are dropped.
  std::vector<std::string> archives_fetched() const {
    std::vector<std::string> archives;
    for (const std::string& file : host_->files_asked()) {
      if (file == kYtdlpZip || file == kDenoZip || file == kFfmpegArchive) archives.push_back(file);
    }
    return archives;
  }
};

// Puts an answering copy in the tools folder for each of the four tools not named in `skipped`.
// With {"yt-dlp", "deno"}, ffmpeg and ffprobe are managed and the other two are absent until the
// row places or publishes them.
void managed_but(ToolHost& t, std::vector<std::string> skipped) {
  for (const char* tool : {"yt-dlp", "ffmpeg", "ffprobe", "deno"}) {
    if (std::find(skipped.begin(), skipped.end(), tool) == skipped.end()) t.answering("tools/" + std::string(tool), tool);
  }
}

class SetupRunTest : public ::testing::Test, public SetupPlace {};

TEST(SetupRun, InstallsWhatIsMissingOrUnusableAndNothingElse) {
  const VideoConfig no_system_ffmpeg = configured([](VideoConfig& c) { c.use_system_ffmpeg = false; });
  const SetupRow rows[] = {
      {"all four managed", [](ToolHost& t) { t.all_managed(); }, {}, ""},
      {"a system yt-dlp older than accepted",
       [](ToolHost& t) {
         managed_but(t, {"yt-dlp"});
         // Together with the next row this brackets the accepted age: 2025.10.22 is replaced,
         // 2025.11.12 is kept.
         t.fake("bin/yt-dlp", {.out = "2025.10.22\n"});
         t.publish_ytdlp();
       },
       {kYtdlpZip}, ""},
      {"a system yt-dlp new enough",
       [](ToolHost& t) {
         managed_but(t, {"yt-dlp"});
         t.fake("bin/yt-dlp", {.out = "2025.11.12\n"});
       },
       {}, ""},
      {"a system yt-dlp whose version cannot be read",
       [](ToolHost& t) {
         managed_but(t, {"yt-dlp"});
         // The old date is printed, but exit code 2 makes it unreadable, and an unreadable version
         // does not count as old.
         t.fake("bin/yt-dlp", {.out = "2025.10.22\n", .exit_code = 2});
       },
       {}, ""},
      {"an old managed yt-dlp",
       [](ToolHost& t) {
         managed_but(t, {"yt-dlp"});
         // The date that gets a system copy replaced does not matter for a managed one; renewing
         // that is the work of update_ytdlp.
         t.fake("tools/yt-dlp", {.out = "2025.10.22\n"});
       },
       {}, ""},
      {"yt-dlp fails, deno missing: deno installed, ffmpeg still looked at",
       [](ToolHost& t) {
         // No yt-dlp release is published, so that step fails while the later ones go on. ffmpeg
         // itself is managed here; the absent ffprobe alone is enough to fetch the ffmpeg archive.
         managed_but(t, {"yt-dlp", "deno", "ffprobe"});
         t.publish_deno();
         t.publish_ffmpeg();
       },
       {kDenoZip, kFfmpegArchive}, "yt-dlp: "},
      {"ffmpeg on PATH without ffprobe",
       [](ToolHost& t) {
         managed_but(t, {"ffmpeg", "ffprobe"});
         t.answering("bin/ffmpeg", "ffmpeg");
         t.publish_ffmpeg();
       },
       {kFfmpegArchive}, ""},
      {"both on PATH, the ffmpeg answers",
       [](ToolHost& t) {
         managed_but(t, {"ffmpeg", "ffprobe"});
         t.answering("bin/ffmpeg", "ffmpeg");
         t.answering("bin/ffprobe", "ffprobe");
       },
       {}, ""},
      {"both on PATH, the ffmpeg fails its version",
       [](ToolHost& t) {
         managed_but(t, {"ffmpeg", "ffprobe"});
         // Being found on PATH is not enough: the system ffmpeg has to answer its version run, and
         // exit code 1 sends the run to the release.
         t.fake("bin/ffmpeg", {.out = "", .exit_code = 1});
         t.answering("bin/ffprobe", "ffprobe");
         t.publish_ffmpeg();
       },
       {kFfmpegArchive}, ""},
      {"both on PATH, system ffmpeg not wanted",
       [](ToolHost& t) {
         // The same working pair needed no download two rows above; use_system_ffmpeg = false is
         // the whole difference.
         managed_but(t, {"ffmpeg", "ffprobe"});
         t.answering("bin/ffmpeg", "ffmpeg");
         t.answering("bin/ffprobe", "ffprobe");
         t.publish_ffmpeg();
       },
       {kFfmpegArchive}, "", no_system_ffmpeg},
      {"a managed ffmpeg with ffprobe on PATH",
       [](ToolHost& t) {
         // Refusing the system ffmpeg does not rule out a ffprobe from PATH beside a managed
         // ffmpeg, so nothing is fetched.
         managed_but(t, {"ffprobe"});
         t.answering("bin/ffprobe", "ffprobe");
       },
       {}, "", no_system_ffmpeg},
      {"yt-dlp and ffmpeg both fail",
       [](ToolHost& t) { managed_but(t, {"yt-dlp", "ffmpeg", "ffprobe"}); }, {}, "yt-dlp: "},
  };
  for (const SetupRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new place for each row gives it its own folders, request list and service, so no row sees
    // the downloads or config of an earlier one.
    SetupPlace t;
    row.lay_out(t);
    auto ran = t.run(row.config);
    EXPECT_EQ(t.archives_fetched(), row.fetched);
    if (row.error.empty()) {
      ASSERT_TRUE(ran.has_value()) << ran.error().message();
      for (const tools::ToolInfo* info : {&ran->yt_dlp, &ran->ffmpeg, &ran->ffprobe, &ran->deno}) {
        EXPECT_NE(info->source, ToolSource::missing) << info->tool;
      }
      // Both sides must agree: a row with no archive must give no report, and a row with an
      // archive at least one.
      EXPECT_EQ(t.reports_.empty(), row.fetched.empty()) << "reports only from installs";
    } else {
      ASSERT_FALSE(ran.has_value());
      // Failures of the steps come back as Other with a joined text, whatever kind each step's own
      // error had.
      EXPECT_TRUE(ran.error().is<VideoError::Other>());
      EXPECT_TRUE(ran.error().message().starts_with(row.error)) << ran.error().message();
    }
  }
}

TEST_F(SetupRunTest, TheFailuresAreJoinedInStepOrder) {
  // Only deno is in place and no release is published, so the yt-dlp and ffmpeg steps both fail
  // and the text has the shape "yt-dlp: ...; ffmpeg: HTTP status 404 for ...".
  managed_but(*this, {"yt-dlp", "ffmpeg", "ffprobe"});
  auto ran = run();
  ASSERT_FALSE(ran.has_value());
  const std::string text = ran.error().message();
  const auto middle = text.find("; ffmpeg: ");
  ASSERT_NE(middle, std::string::npos) << text;
  EXPECT_TRUE(text.starts_with("yt-dlp: ")) << text;
  EXPECT_TRUE(text.substr(middle).starts_with("; ffmpeg: HTTP status 404 for ")) << text;
  EXPECT_EQ(text.find("deno"), std::string::npos) << "deno was there";
}

TEST_F(SetupRunTest, AFailedYtdlpLeavesTheDenoItInstalledInPlace) {
  managed_but(*this, {"yt-dlp", "deno"});
  publish_deno();
  ASSERT_FALSE(run().has_value());
  // tools() returns the service that made the run, and locate finds the deno there although the
  // run as a whole ended in an error.
  EXPECT_EQ(tools().locate(ToolKind::deno, tools().config()).source, ToolSource::managed);
  EXPECT_TRUE(std::any_of(reports_.begin(), reports_.end(), [](const auto& r) { return r.tool == ToolKind::deno; }));
}

TEST_F(SetupRunTest, ACustomYtdlpIsNeverRunAndTheStatusIsReadAfterTheInstalls) {
  managed_but(*this, {"yt-dlp", "ffmpeg", "ffprobe"});
  // A date this old would call for an install if the run read it. No yt-dlp release is published
  // either, so trying to replace the custom copy would fail the run.
  fake("custom/yt-dlp", {.out = "2020.01.01\n"});
  publish_ffmpeg();
  auto ran = run(configured([&](VideoConfig& c) { c.ytdlp_path = at("custom/yt-dlp"); }));
  ASSERT_TRUE(ran.has_value()) << ran.error().message();
  // The status probes the custom copy (the run itself never does): one start.
  EXPECT_EQ(starts_of("custom/yt-dlp"), 1u);
  EXPECT_EQ(ran->yt_dlp.source, ToolSource::custom);
  EXPECT_EQ(ran->ffmpeg.source, ToolSource::managed);
  EXPECT_EQ(ran->ffprobe.source, ToolSource::managed);
  EXPECT_TRUE(ran->ffmpeg.version.has_value()) << "the installed Debian ffmpeg answers";
}

TEST_F(SetupRunTest, AnUnusableProxyFailsAtOnceAndFreesTheLock) {
  // With nothing to install, the error can come only from the proxy setting, which is checked
  // before any request goes out.
  all_managed();
  auto bad = run(configured([&](VideoConfig& c) { c.proxy = "ftp://proxy.test"; }));
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().message().starts_with("HTTP error: ")) << bad.error().message();
  EXPECT_TRUE(host_->requests().empty());
  // tools({}) would leave the bad proxy in force, as the service already exists.
  tools().set_config({});
  auto next = std::async(std::launch::async, [this] { return tools().install_video_tool([](const tools::ToolProgress&) {}); });
  ASSERT_EQ(next.wait_for(30s), std::future_status::ready) << "the lock was given back";
  EXPECT_TRUE(next.get().has_value());
}

TEST_F(SetupRunTest, TwoRunsTogetherInstallOnce) {
  managed_but(*this, {"deno"});
  publish_deno();
  // Taken on this thread before the two runs start: tools() creates the service on first use
  // without a lock of its own.
  VideoTools& service = tools();
  // The first run is held at the lock the test owns, the second queues behind it.
  auto permit = service.lock_installs();
  ASSERT_TRUE(permit.has_value());
  std::mutex mutex;
  std::vector<tools::ToolProgress> seen;
  // Either run may be the one that installs, and each calls the sink from its own thread, hence
  // the mutex.
  const tools::ToolProgressSink sink = [&](const tools::ToolProgress& p) {
    std::lock_guard lock(mutex);
    seen.push_back(p);
  };
  auto first = std::async(std::launch::async, [&] { return service.install_video_tool(sink); });
  auto second = std::async(std::launch::async, [&] { return service.install_video_tool(sink); });
  permit->release();
  EXPECT_TRUE(first.get().has_value());
  EXPECT_TRUE(second.get().has_value());
  EXPECT_EQ(asked(kDenoZip), 1u) << "the later run found the deno the earlier one installed";
}

TEST_F(SetupRunTest, AStopWhileWaitingForTheLockIsCancelled) {
  all_managed();
  // Held to the end of the test, so the run cannot get past the lock. The stop may come before or
  // during its wait; the outcome is Cancelled both ways.
  auto permit = tools().lock_installs();
  ASSERT_TRUE(permit.has_value());
  std::stop_source stop;
  auto waiting = std::async(std::launch::async, [&] { return tools().install_video_tool({}, stop.get_token()); });
  stop.request_stop();
  auto ran = waiting.get();
  ASSERT_FALSE(ran.has_value());
  EXPECT_TRUE(ran.error().is<VideoError::Cancelled>());
}

}  // namespace
}  // namespace nuvex::video::service
