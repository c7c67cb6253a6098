/*
 * Checks how a Core finds ffmpeg and hands its path to the engine and the video tools. ToolsHome
 * stores settings first and then starts a Core on a chosen PATH; the tests call refresh_tools
 * themselves or wait for the refresh that runs at the start. Small fake programs stand in for
 * ffmpeg and log their starts, so a test can count the version probes or keep one hanging. The
 * last test follows the settings into the video tools' own configuration.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/settings/stored_text.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "support/core_fixture.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/eventually.hpp"

// Where the Core's video tools find ffmpeg, and how the engine's configuration takes it.
namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using testing::CoreHome;
using nuvex::testing::fake_tools::FakeTool;
using nuvex::testing::fake_tools::starts;
using nuvex::testing::fake_tools::write_answering_tool;
using nuvex::testing::fake_tools::write_fake_tool;
using nuvex::testing::fixtures::eventually;

// A Core whose stored settings name `ffmpeg_setting`, finding its tools on `path` (the home's
// own PATH folder when none).
struct ToolsHome {
  // Declared before the Core so that it is destroyed after this struct's reference to it.
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core;

  explicit ToolsHome(std::string ffmpeg_setting, std::optional<std::string> path = std::nullopt) {
    settings::Settings s = settings::Settings::defaults(home.options().download_dir);
    s.video.ffmpeg_path = std::move(ffmpeg_setting);
    {
      // The settings must be stored before start_core runs, and the inner block closes this store
      // by then.
      store::Store store = home.open_store();
      auto text = settings::to_stored_text(s, *home.protection);
      EXPECT_TRUE(text.has_value());
      EXPECT_TRUE(store.put_setting("settings", text.value_or("")).has_value());
    }
    CoreOptions options = home.options();
    if (path) {
      // A fresh environment replaces the one in the options, with PATH as the only variable set
      // here.
      auto env = std::make_shared<platform::FakeEnvironment>();
      env->set("PATH", *path);
      options.user_environment = std::move(env);
    }
    auto started = start_core(options);
    EXPECT_TRUE(started.has_value()) << started.error();
    // After a failed start the pointer stays null, which is why each test asserts on core before
    // using members().
    if (started) core = *started;
    if (core) home.ends.watch(*core);
  }
  detail::CoreMembers& members() const { return detail::members(*core); }
  std::optional<fs::path> engine_ffmpeg() const { return core->engine()->config()->ffmpeg_path; }
  fs::path ffmpeg() const { return home.path_folder() / "ffmpeg"; }
};

// `found` is what the search on PATH gives, `engine` what the engine's configuration holds; they
// differ when a setting overrides the search.
struct FfmpegCase {
  const char* name;
  const char* setting;
  std::optional<std::string> path;  // none: the home's empty PATH folder
  std::optional<fs::path> found;
  std::optional<fs::path> engine;
};
void PrintTo(const FfmpegCase& c, std::ostream* os) { *os << c.name; }

class EngineFfmpeg : public ::testing::TestWithParam<FfmpegCase> {};

TEST_P(EngineFfmpeg, SettingWinsOverTheFoundOne) {
  const FfmpegCase& c = GetParam();
  ToolsHome t(c.setting, c.path);
  ASSERT_TRUE(t.core);
  // Called directly, so the expectations need not wait for the refresh at the start.
  t.members().refresh_tools();
  EXPECT_EQ(t.members().ffmpeg_location(), c.found);
  EXPECT_EQ(t.engine_ffmpeg(), c.engine);
}

// " /x/ffmpeg " is trimmed and reaches the engine as "/x/ffmpeg" even when the search finds
// nothing, while "  " counts as no setting. The search result is kept apart: in the last row it
// stays /usr/bin/ffmpeg although the engine takes the setting. The rows with /usr/bin need ffmpeg
// installed there.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineFfmpeg,
    ::testing::Values(FfmpegCase{"DebiansOnPath", "", "/usr/bin", "/usr/bin/ffmpeg", "/usr/bin/ffmpeg"},
                      FfmpegCase{"BlankWithNone", "  ", std::nullopt, std::nullopt, std::nullopt},
                      FfmpegCase{"TrimmedSetting", " /x/ffmpeg ", std::nullopt, std::nullopt, "/x/ffmpeg"},
                      FfmpegCase{"SettingOverFound", " /x/ffmpeg ", "/usr/bin", "/usr/bin/ffmpeg", "/x/ffmpeg"}),
    [](const ::testing::TestParamInfo<FfmpegCase>& info) { return std::string(info.param.name); });

// Walks one Core through no tool, a tool that appears and a tool that is removed. The last step
// matters most: the engine must drop the path too, or it would go on naming a file that is gone.
TEST(RefreshTools, SetsThenClearsTheLocation) {
  ToolsHome t("");
  ASSERT_TRUE(t.core);
  t.members().refresh_tools();
  EXPECT_EQ(t.members().ffmpeg_location(), std::nullopt);
  ASSERT_TRUE(write_answering_tool(t.ffmpeg(), "ffmpeg"));
  t.members().refresh_tools();
  EXPECT_EQ(t.members().ffmpeg_location(), t.ffmpeg());
  EXPECT_EQ(t.engine_ffmpeg(), t.ffmpeg());
  fs::remove(t.ffmpeg());
  t.members().refresh_tools();
  EXPECT_EQ(t.members().ffmpeg_location(), std::nullopt);
  EXPECT_EQ(t.engine_ffmpeg(), std::nullopt);
}

TEST(RefreshTools, RunsOnceAtStart) {
  CoreHome home = CoreHome::make();
  const fs::path log = home.dir.path() / "ffmpeg-starts";
  ASSERT_TRUE(write_answering_tool(home.path_folder() / "ffmpeg", "ffmpeg", log));
  auto core = home.start_with({});
  // The refresh at the start runs in the background, so its result is waited for. Once the
  // location is set, the log tells how often the tool was started for it.
  EXPECT_TRUE(eventually([&] { return detail::members(*core).ffmpeg_location() == home.path_folder() / "ffmpeg"; }));
  EXPECT_EQ(starts(log), 1u) << "its version read once";
}

TEST(RefreshTools, TheShutdownEndsAVersionProbeStillRunning) {
  CoreHome home = CoreHome::make();
  const fs::path log = home.dir.path() / "ffmpeg-starts";
  ASSERT_TRUE(write_fake_tool(home.path_folder() / "ffmpeg", FakeTool{.out = "", .hang = true, .start_log = log}));
  auto core = home.start_with({});
  // The shutdown may only come once the tool is running; earlier, there would be no hanging probe
  // to end.
  ASSERT_TRUE(eventually([&] { return starts(log) == 1; }));
  core->shutdown();
  EXPECT_TRUE(eventually([&] { return detail::members(*core).ffmpeg_location() == home.path_folder() / "ffmpeg"; }))
      << "the refresh ends at once and still takes the location";
}

// At the start " /opt/ff/ffmpeg " arrives trimmed. After the update the blank ffmpeg path clears
// the old one, and the proxy mode "socks5" becomes the scheme socks5h, which leaves the lookup of
// host names to the proxy.
TEST(ApplySettings, TheVideoToolsTakeTheSettingsAtStartAndAfterEachUpdate) {
  ToolsHome t(" /opt/ff/ffmpeg ");
  ASSERT_TRUE(t.core);
  const auto& tools = t.members().video_tools();
  EXPECT_EQ(tools->tools_dir(), t.home.data / "tools");
  EXPECT_EQ(tools->config().ffmpeg_path, fs::path("/opt/ff/ffmpeg"));
  ASSERT_TRUE(t.core->update_settings(
      json::parse(R"({"video":{"ffmpegPath":"  ","ytdlpPath":" /opt/y/yt-dlp "},"proxy":{"mode":"socks5","address":"127.0.0.1:1080"}})")
          .value()));
  const video::tools::VideoConfig config = tools->config();
  EXPECT_EQ(config.ffmpeg_path, std::nullopt);
  EXPECT_EQ(config.ytdlp_path, fs::path("/opt/y/yt-dlp"));
  EXPECT_EQ(config.proxy, "socks5h://127.0.0.1:1080");
}

}  // namespace
}  // namespace nuvex::core::manager::core
