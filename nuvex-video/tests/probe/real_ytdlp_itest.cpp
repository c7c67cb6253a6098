/*
 * Probes loopback pages with the installed yt-dlp and checks the formats, subtitles, playlist
 * entries, error text and cookie header that come of it. A test builds its SystemTool before the
 * skip check, because that check asks the service itself to find yt-dlp on the fake PATH. It then
 * serves a page, calls probe and takes the wanted alternative out of the result; real_video_of
 * does this for single videos.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-video/probe/page_probe.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/video_fixtures/video_fixtures.hpp"

// Debian's yt-dlp (2023.03.04) on loopback pages: it takes the probe's command line as it is.
namespace nuvex::video::probe {
namespace {

namespace fs = std::filesystem;
using errors::VideoError;
using records::RequestContext;

// Debian's yt-dlp, ffmpeg and ffprobe, and a deno before them on PATH.
struct SystemTool {
  // The fake deno is written before the service is created. EXPECT is used because the ASSERT
  // macros do not compile in a constructor.
  SystemTool() {
    fs::create_directories(dir.path() / "bin");
    EXPECT_TRUE(nuvex::testing::fake_tools::write_answering_tool(dir.path() / "bin" / "deno", "deno"));
    // The test's bin folder comes first, so its deno is found before one installed in the system
    // folders.
    env->set("PATH", (dir.path() / "bin").native() + ":/usr/bin:/bin");
    env->set("XDG_RUNTIME_DIR", dir.path().native());
    tools = service::VideoTools::create(dir.path() / "tools", {}, {.environment = env});
  }
  // Goes through the service's own lookup, so it answers for the same PATH that the probe will
  // use.
  bool installed() const { return tools->locate(tools::ToolKind::yt_dlp, tools->config()).path.has_value(); }

  nuvex::testing::fixtures::TempDir dir = nuvex::testing::fixtures::TempDir::create("real-probe").value();
  std::shared_ptr<platform::FakeEnvironment> env = std::make_shared<platform::FakeEnvironment>();
  std::shared_ptr<service::VideoTools> tools;
};

#define SKIP_WITHOUT_YTDLP(tool) \
  if (!(tool).installed()) GTEST_SKIP() << "yt-dlp is not installed (scripts/setup installs it)"

// Returns a reference into the given probe, so the caller must keep that probe in a named
// variable; a temporary would leave the reference dangling. After a failure it returns a shared
// empty record, and the caller's ASSERT on the number of formats then ends the test.
const records::VideoInfo& real_video_of(const std::expected<records::Probe, VideoError>& probe) {
  static const records::VideoInfo none;
  EXPECT_TRUE(probe) << probe.error().message();
  if (!probe) return none;
  const auto* video = std::get_if<records::VideoInfo>(&*probe);
  EXPECT_NE(video, nullptr) << "a playlist";
  return video ? *video : none;
}

TEST(RealYtdlp, ProbesTheFixturePages) {
  SystemTool tool;
  SKIP_WITHOUT_YTDLP(tool);
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  // Until its version is known deno is taken; the probe reads it first, and it sorts before the
  // first that takes deno, so no "--js-runtimes" (which it would refuse) reaches it.
  EXPECT_TRUE(tool.tools->tool_paths().deno);
  const auto page = probe(*tool.tools, site.url("video.html"), {});
  // After the first probe the service no longer offers deno, so the later probes in this test
  // start without it.
  EXPECT_FALSE(tool.tools->tool_paths().deno);
  const records::VideoInfo& video = real_video_of(page);
  ASSERT_EQ(video.formats.size(), 1u);
  EXPECT_EQ(video.formats[0].protocol, "http");
  EXPECT_EQ(video.formats[0].url, site.url("clip.mp4"));
  EXPECT_EQ(video.subtitles.size(), 2u);

  const auto dash = probe(*tool.tools, site.url("json_ld.html"), {});
  const records::VideoInfo& dash_video = real_video_of(dash);
  ASSERT_EQ(dash_video.formats.size(), 2u);
  for (const auto& format : dash_video.formats) EXPECT_EQ(format.protocol, "http") << format.format_id;

  const auto hls = probe(*tool.tools, site.url("hls/master.m3u8"), {});
  const records::VideoInfo& hls_video = real_video_of(hls);
  ASSERT_EQ(hls_video.formats.size(), 2u);
  // "m3u8_native" is yt-dlp's name for HLS fetched by its own downloader.
  for (const auto& format : hls_video.formats) EXPECT_EQ(format.protocol, "m3u8_native") << format.format_id;

  RequestContext whole;
  // With this flag the result is expected to hold a PlaylistInfo, where the probes above hold a
  // VideoInfo.
  whole.want_playlist = true;
  const auto two = probe(*tool.tools, site.url("two_videos.html"), whole);
  ASSERT_TRUE(two) << two.error().message();
  const auto* playlist = std::get_if<records::PlaylistInfo>(&*two);
  ASSERT_NE(playlist, nullptr);
  EXPECT_EQ(playlist->entries.size(), 2u);
}

TEST(RealYtdlp, AMissingPageFailsWithTheToolsErrorText) {
  SystemTool tool;
  SKIP_WITHOUT_YTDLP(tool);
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  const auto missing = probe(*tool.tools, site.url("missing.html"), {});
  ASSERT_FALSE(missing);
  const auto* failed = missing.error().get_if<VideoError::ToolFailed>();
  ASSERT_NE(failed, nullptr) << missing.error().message();
  EXPECT_EQ(failed->code, 1);
  // The message begins at the extractor's name: the "ERROR: " that yt-dlp prints before it has
  // been taken off.
  EXPECT_TRUE(failed->message.starts_with("[generic] ")) << failed->message;
  EXPECT_NE(failed->message.find("HTTP Error 404"), std::string::npos) << failed->message;
  // Compares just the beginning, so the full message may carry more text after the tool's own.
  EXPECT_TRUE(missing.error().message().starts_with("yt-dlp failed (exit code 1): " + failed->message))
      << missing.error().message();
}

TEST(RealYtdlp, ThePagesCookiesArriveInItsCookieHeader) {
  SystemTool tool;
  SKIP_WITHOUT_YTDLP(tool);
  // This server keeps the requests it receives, which lets the test read the header that yt-dlp
  // really sent.
  auto server = nuvex::testing::http_server::ScriptedServer::start().value();
  server->serve("/page.html", nuvex::testing::http_server::Content::of(
                                  "<!DOCTYPE html><html><head><title>Cookie page</title></head><body>"
                                  "<video controls src=\"clip.mp4\"></video></body></html>")
                                  .with_type("text/html; charset=utf-8"));
  RequestContext context;
  context.cookies = "a=1; b=2";
  const auto page = probe(*tool.tools, server->url("/page.html"), context);
  ASSERT_TRUE(page) << page.error().message();
  const auto requests = server->requests_for("/page.html");
  ASSERT_FALSE(requests.empty());
  const auto cookie = requests[0].header("Cookie");
  ASSERT_TRUE(cookie);
  // The pairs are looked for one by one, so their order and the separator between them do not
  // matter.
  EXPECT_NE(cookie->find("a=1"), std::string::npos) << *cookie;
  EXPECT_NE(cookie->find("b=2"), std::string::npos) << *cookie;
  // The runtime folder here is dir itself, so the cookie folder lies directly below it. is_empty
  // throws on a missing folder, so this also demands that the folder was made.
  EXPECT_TRUE(fs::is_empty(tool.dir.path() / "vandu-video"));
}

}  // namespace
}  // namespace nuvex::video::probe
