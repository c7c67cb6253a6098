/*
 * Runs the installed yt-dlp against locally served pages and checks that its current output can
 * still be read. tool_output runs the command and hands its standard output to the record reader;
 * the test is skipped if the tool is missing.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-video/tool_json/raw_info.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/video_fixtures/video_fixtures.hpp"

namespace nuvex::video::tool_json {
namespace {

using testing::video_fixtures::serve_video_fixtures;

// What Debian's yt-dlp prints for `url` now, run as the probe runs it.
std::string tool_output(const std::string& url, const char* playlist_option) {
  // The "--" ends the options, so the address cannot be taken for one.
  auto run = testing::launchers::run_command(
      {"yt-dlp", "--ignore-config", "-J", "--no-warnings", "--flat-playlist", playlist_option, "--", url}, std::chrono::minutes(2));
  EXPECT_TRUE(run.has_value()) << run.error();
  if (!run) return {};
  // A failed exit is recorded, but the output is still returned, so the caller also reports how it
  // reads.
  EXPECT_EQ(run->exit_code, 0) << run->err;
  return run->out;
}

bool tool_installed() {
  auto run = testing::launchers::run_command({"yt-dlp", "--version"}, std::chrono::seconds(60));
  // Both a failed start and a non-zero exit count as not installed.
  return run && run->exit_code == 0;
}

// The installed tool against the pages as they are served now, not the checked-in dumps.
TEST(LiveTool, ReadsWhatTheToolPrintsForThePages) {
  if (!tool_installed()) GTEST_SKIP() << "yt-dlp is not installed (scripts/setup installs it)";
  NUVEX_LAUNCH_OR_SKIP(site, serve_video_fixtures());

  auto page = info_record_from_text(tool_output(site.url("json_ld.html"), "--no-playlist"));
  ASSERT_TRUE(page.has_value()) << page.error().message();
  EXPECT_EQ(page->duration, 6.0);
  EXPECT_EQ(page->chapters.size(), 2u);
  ASSERT_EQ(page->formats.size(), 2u);
  // The expected address is built from the running site, so no port is assumed.
  EXPECT_EQ(page->formats[1].url, site.url("dash/video.mp4"));

  auto playlist = info_record_from_text(tool_output(site.url("two_videos.html"), "--yes-playlist"));
  ASSERT_TRUE(playlist.has_value()) << playlist.error().message();
  EXPECT_EQ(playlist->type, "playlist");
  EXPECT_EQ(playlist->entries.size(), 2u);
}

}  // namespace
}  // namespace nuvex::video::tool_json
