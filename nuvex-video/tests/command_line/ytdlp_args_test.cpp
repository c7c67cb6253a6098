/*
 * Checks the complete yt-dlp command lines for a probe and for a download, and the helpers that
 * supply their leading parts. Both lines open with the common tool arguments, followed by those
 * from the configuration and the request context, then the probe's or the run's own arguments, and
 * end with "--" and the address. The download tests first build a run with build_ytdlp_args and
 * hand it on. Nothing is started: the tests compare lists of strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-video/command_line/download_args.hpp"
#include "nuvex-video/command_line/ytdlp_args.hpp"

namespace nuvex::video::command_line {
namespace {

using records::RequestContext;
using tools::VideoConfig;

// A site other than YouTube, which matters because the user agent is left out for YouTube pages.
const std::string kPage = "https://site.example/v/1";

// The "--" ends the options, so yt-dlp can't take an address that begins with a dash for one.
// Empty paths and an empty configuration add no more than --ignore-config in front.
TEST(ProbeCommandLine, BareIsTheDumpOfOnePage) {
  const Args probe = ytdlp_probe_args(kPage, {});
  EXPECT_EQ(probe, (Args{"-J", "--no-warnings", "--flat-playlist", "--no-playlist", "--", kPage}));
  EXPECT_EQ(probe_command_line({}, {}, kPage, {}, std::nullopt, probe),
            (Args{"--ignore-config", "-J", "--no-warnings", "--flat-playlist", "--no-playlist", "--", kPage}));
  RequestContext playlist;
  playlist.want_playlist = true;
  EXPECT_EQ(ytdlp_probe_args(kPage, playlist), (Args{"-J", "--no-warnings", "--flat-playlist", "--yes-playlist", "--", kPage}));
}

TEST(ProbeCommandLine, EveryPieceInItsPlace) {
  ToolPaths paths;
  // ffmpeg and ffprobe share a folder here, so the line names "/opt/ff" and not the ffmpeg file.
  paths.ffmpeg = "/opt/ff/ffmpeg";
  paths.ffprobe = "/opt/ff/ffprobe";
  paths.deno = "/opt/deno/deno";
  VideoConfig config;
  config.proxy = "http://127.0.0.1:3128";
  config.cookies_from_browser = "firefox";
  config.user_agent = "Fallback/1";
  // Set so that the exact comparison below proves these arguments stay out of a probe.
  config.extra_args = {"--limit-rate", "1M"};
  RequestContext context;
  context.cookies = "a=1";
  context.referer = "https://ref.example/";
  context.user_agent = "Page/2";
  // Headers named cookie are dropped whatever their case, but the whole name is compared, so
  // Cookie2 stays. The cookies themselves reach yt-dlp through the file, and the value "a=1"
  // doesn't appear in the line.
  context.headers = {{"COOKIE", "x=1"}, {"Cookie2", "y=2"}, {"Accept-Language", "de"}, {"cookie", "z=3"}};
  const Args line = probe_command_line(paths, config, kPage, context, std::filesystem::path("/run/v/nuvex-cookies-abcdef.txt"),
                                       ytdlp_probe_args(kPage, context));
  EXPECT_EQ(line, (Args{"--ignore-config", "--ffmpeg-location", "/opt/ff", "--js-runtimes", "deno:/opt/deno/deno", "--proxy",
                        "http://127.0.0.1:3128", "--cookies-from-browser", "firefox", "--cookies",
                        "/run/v/nuvex-cookies-abcdef.txt", "--add-headers", "Referer:https://ref.example/", "--add-headers",
                        "User-Agent:Page/2", "--add-headers", "Cookie2:y=2", "--add-headers", "Accept-Language:de", "-J",
                        "--no-warnings", "--flat-playlist", "--no-playlist", "--", kPage}));
}

// The page address decides: for YouTube both the context's user agent and the configured one are
// withheld. Elsewhere the context's "Page/2" goes before "Fallback/1", and with neither set no
// header is added.
TEST(ContextArgs, YoutubeGetsNoUserAgentOtherSitesTheFallback) {
  VideoConfig config;
  config.user_agent = "Fallback/1";
  RequestContext context;
  context.user_agent = "Page/2";
  EXPECT_EQ(ytdlp_context_args("https://www.youtube.com/watch?v=x", context, config, std::nullopt), Args{});
  EXPECT_EQ(ytdlp_context_args("https://youtu.be/x", {}, config, std::nullopt), Args{});
  EXPECT_EQ(ytdlp_context_args(kPage, context, config, std::nullopt), (Args{"--add-headers", "User-Agent:Page/2"}));
  EXPECT_EQ(ytdlp_context_args(kPage, {}, config, std::nullopt), (Args{"--add-headers", "User-Agent:Fallback/1"}));
  EXPECT_EQ(ytdlp_context_args(kPage, {}, {}, std::nullopt), Args{});
}

struct LocationCase {
  const char* ffmpeg;
  std::optional<const char*> ffprobe;
  const char* location;
};

// The folder is passed when both programs have the same parent, and otherwise the ffmpeg file
// itself. In the last row the parents are equal but empty, and an empty location would name
// nothing, so "ffmpeg" is passed.
const LocationCase kLocations[] = {
    {"/opt/ff/ffmpeg", "/opt/ff/ffprobe", "/opt/ff"},
    {"/opt/ff/ffmpeg", "/opt/ff/./../ff/ffprobe", "/opt/ff/ffmpeg"},  // compared as paths, not resolved
    {"/opt/ff/ffmpeg", "/usr/bin/ffprobe", "/opt/ff/ffmpeg"},
    {"/opt/ff/ffmpeg", std::nullopt, "/opt/ff/ffmpeg"},
    {"ffmpeg", "ffprobe", "ffmpeg"},  // no parent folder
};

class FfmpegLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(FfmpegLocation, IsTheFolderOnlyWhenFfprobeSharesIt) {
  ToolPaths paths;
  paths.ffmpeg = GetParam().ffmpeg;
  // Without a value the path stays unset, which is the case of a missing ffprobe.
  if (GetParam().ffprobe) paths.ffprobe = *GetParam().ffprobe;
  EXPECT_EQ(ytdlp_common_args(paths, {}), (Args{"--ignore-config", "--ffmpeg-location", GetParam().location}));
}

INSTANTIATE_TEST_SUITE_P(Rows, FfmpegLocation, ::testing::ValuesIn(kLocations),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(CommonArgs, APathThatIsNotUtf8IsPassedLossily) {
  ToolPaths paths;
  // The byte FF can't occur in UTF-8. It is replaced by U+FFFD, whose three bytes EF BF BD appear
  // in the expected argument, and the rest of the path is kept.
  paths.deno = std::filesystem::path("/opt/d\xff/deno");
  EXPECT_EQ(ytdlp_common_args(paths, {}), (Args{"--ignore-config", "--js-runtimes", "deno:/opt/d\xEF\xBF\xBD/deno"}));
}

// The list is spelled out without shared constants, so it still catches a change made to the
// builder and to a constant together.
TEST(DownloadCommandLine, TheDefaultVideoLineWordForWord) {
  records::VideoInfo video;
  video.id = "abc";
  video.webpage_url = kPage;
  records::OutputOptions options;
  options.output_dir = "/videos";
  const YtDlpRun run = build_ytdlp_args(video, {}, options, {}, 8, "forced");
  EXPECT_EQ(download_command_line({}, {}, run, std::nullopt),
            (Args{"--ignore-config",
                  "-f",
                  "bv*+ba/b/b",
                  "--merge-output-format",
                  "mp4",
                  "--remux-video",
                  "mp4",
                  "-N",
                  "8",
                  "--embed-thumbnail",
                  "--convert-thumbnails",
                  "jpg",
                  "--embed-metadata",
                  "--embed-chapters",
                  "--newline",
                  "--progress",
                  "--color",
                  "never",
                  "--progress-delta",
                  "0.5",
                  "--progress-template",
                  "download:NUVEX %(progress)j",
                  "--progress-template",
                  "postprocess:NUVEXPP %(progress)j",
                  "--print",
                  "after_move:NUVEXFILE %(filepath)j",
                  "--no-mtime",
                  "--windows-filenames",
                  "--no-playlist",
                  "-P",
                  "/videos",
                  "-o",
                  "%(title)s [%(id)s].%(ext)s",
                  "--",
                  kPage}));
}

TEST(DownloadCommandLine, ContextAndExtraArgumentsSitWhereTheyBelong) {
  records::VideoInfo video;
  video.id = "abc";
  video.webpage_url = "https://www.youtube.com/watch?v=abc";
  RequestContext context;
  context.cookies = "a=1";
  context.user_agent = "Page/2";
  context.referer = "https://ref.example/";
  // Asked for on purpose: the run carries the wish, but the line must still hold --no-playlist.
  context.want_playlist = true;
  const YtDlpRun run = build_ytdlp_args(video, {}, {}, context, 4, "forced");
  VideoConfig config;
  config.cookies_from_browser = "chrome";
  config.extra_args = {"--limit-rate", "1M"};
  const Args line = download_command_line({}, config, run, std::filesystem::path("/run/v/c.txt"));
  Args expected{"--ignore-config", "--cookies-from-browser", "chrome", "--cookies", "/run/v/c.txt", "--add-headers",
                "Referer:https://ref.example/"};  // a YouTube page: no user agent
  // The run's arguments are taken over as one block, so this test checks what stands around them
  // and leaves their content to the test above.
  expected.insert(expected.end(), run.args.begin(), run.args.end());
  // The extra arguments must come before "--", as yt-dlp would read them as addresses after it.
  // Coming after the run's own options, they can also override a single-valued one.
  expected.insert(expected.end(), {"--limit-rate", "1M", "--", "https://www.youtube.com/watch?v=abc"});
  EXPECT_EQ(line, expected);
  // Only the probe honours wantPlaylist; a download is always one video.
  EXPECT_NE(std::find(line.begin(), line.end(), "--no-playlist"), line.end());
  EXPECT_EQ(std::find(line.begin(), line.end(), "--yes-playlist"), line.end());
  // A probe never gets the extra arguments.
  const Args probe = probe_command_line({}, config, kPage, context, std::nullopt, ytdlp_probe_args(kPage, context));
  // The configuration is the one used for the download, so the missing --limit-rate is due to the
  // probe and not to an empty setting.
  EXPECT_EQ(std::find(probe.begin(), probe.end(), "--limit-rate"), probe.end());
}

}  // namespace
}  // namespace nuvex::video::command_line
