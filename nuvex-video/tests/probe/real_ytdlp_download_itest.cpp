/*
 * Downloads fixture pages with the installed yt-dlp and checks the resulting media through
 * ffprobe. The usual path is to launch the site, build a RealTool, turn a page into a command line
 * with run_for, pass that to download and then drain the progress channel. Records queue up in the
 * channel during a download, so a test can read the whole sequence afterwards. The stop test
 * instead reads them from the test thread while a second thread downloads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-base/text/float_number.hpp"
#include "nuvex-video/command_line/download_args.hpp"
#include "nuvex-video/probe/page_probe.hpp"
#include "nuvex-video/probe/video_download.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/video_fixtures/ffprobe_entries.hpp"
#include "testing/video_fixtures/video_fixtures.hpp"

// Downloads by Debian's yt-dlp (2023.03.04) from the loopback pages of testing/video_fixtures/,
// through the test shim testing/fake_tools/yt-dlp-2023, which drops the two options of the
// download line that version refuses.
namespace nuvex::video::probe::real_downloads {
namespace {

namespace fs = std::filesystem;
using errors::VideoError;
using progress::YtdlpProgress;
using progress::YtdlpStage;
using Result = std::expected<fs::path, VideoError>;

const fs::path kShim = fs::path(VANDU_SOURCE_DIR) / "testing" / "fake_tools" / "yt-dlp-2023";

// The shim as the custom yt-dlp, Debian's ffmpeg and ffprobe on PATH.
struct RealTool {
  // The folder and both variables are set up before create receives the environment. dir and env
  // can be used here because their default member initializers run before the constructor body.
  RealTool() {
    fs::create_directories(dir.path() / "run");
    env->set("PATH", "/usr/bin:/bin");
    env->set("XDG_RUNTIME_DIR", (dir.path() / "run").native());
    tools::VideoConfig config;
    config.ytdlp_path = kShim;
    tools = service::VideoTools::create(dir.path() / "tools", std::move(config), {.environment = env});
  }
  // Looks at fixed paths and needs no service, so the skip check can run before a RealTool is
  // built.
  static bool installed() { return fs::exists("/usr/bin/yt-dlp") && fs::exists("/usr/bin/ffprobe"); }

  // The page's video probed, and the run of its first choice into the test's "out" folder.
  std::optional<command_line::YtDlpRun> run_for(const std::string& page, std::optional<records::Section> section = std::nullopt,
                                                records::RequestContext context = {}) {
    // A function that returns a value cannot use the ASSERT macros, so each EXPECT here is paired
    // with an early nullopt, and the caller stops on ASSERT_TRUE(run). The same context goes to
    // the probe and to the download arguments, so cookies that opened the page also go with the
    // download.
    auto probed = probe::probe(*tools, page, context);
    EXPECT_TRUE(probed) << probed.error().message();
    if (!probed) return std::nullopt;
    // The probe result is a variant; a playlist would give a null pointer here.
    const auto* video = std::get_if<records::VideoInfo>(&*probed);
    EXPECT_NE(video, nullptr);
    if (!video) return std::nullopt;
    const auto choices = tools->build_choices(*video, records::Container::mp4);
    EXPECT_FALSE(choices.empty());
    if (choices.empty()) return std::nullopt;
    records::OutputOptions options;
    options.output_dir = out();
    options.section = section;
    return command_line::build_ytdlp_args(*video, choices.front(), options, context, 8, "forced");
  }

  Result download(const command_line::YtDlpRun& run, std::stop_token stop = {}) {
    return probe::download(*tools, run, sender, stop);
  }
  // Takes what is queued without waiting and removes it from the channel, so a second call returns
  // just the records sent since the first.
  std::vector<YtdlpProgress> records() {
    std::vector<YtdlpProgress> got;
    while (auto record = receiver.try_recv()) got.push_back(std::move(*record));
    return got;
  }
  fs::path out() const { return dir.path() / "out"; }
  // The exists check must come first: is_empty throws on a missing path, and a folder that was
  // never made counts as holding no file.
  bool no_cookie_file_left() const {
    const fs::path folder = dir.path() / "run" / "vandu-video";
    return !fs::exists(folder) || fs::is_empty(folder);
  }

  // Declared first and so destroyed last, after the service and the channel.
  nuvex::testing::fixtures::TempDir dir = nuvex::testing::fixtures::TempDir::create("real-download").value();
  std::shared_ptr<platform::FakeEnvironment> env = std::make_shared<platform::FakeEnvironment>();
  std::shared_ptr<service::VideoTools> tools;
  std::pair<ProgressSender, concurrency::Receiver<YtdlpProgress>> channel = concurrency::make_channel<YtdlpProgress>();
  // Refers into channel, which must therefore stay declared above it; a copy of this struct would
  // still refer to the original's channel.
  ProgressSender& sender = channel.first;
  concurrency::Receiver<YtdlpProgress>& receiver = channel.second;
};

// A macro and not a function, because GTEST_SKIP returns from the function it is written in;
// inside a helper it would leave the helper and the test would go on.
#define SKIP_WITHOUT_SYSTEM_YTDLP() \
  if (!RealTool::installed()) GTEST_SKIP() << "yt-dlp or ffprobe is not installed (scripts/setup installs them)"

using nuvex::testing::video_fixtures::ffprobe_rows;

// Gives -1 when no downloading record carries a percent, which keeps that case apart from a real
// 0. The 100 of a Finished record is not counted.
double highest_download_percent(const std::vector<YtdlpProgress>& records) {
  double highest = -1;
  for (const auto& r : records) {
    if (r.stage == YtdlpStage::Downloading && r.percent) highest = std::max(highest, *r.percent);
  }
  return highest;
}

// The processes whose command line names `text` (the run's own output folder).
std::vector<std::string> processes_naming(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Process folders in /proc have all-digit names; entries such as "self" or "meminfo" are
    // passed over.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    // A process may end between the listing and this read. The stream then yields nothing, and the
    // empty string does not match the searched text.
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    // Arguments in cmdline are separated by NUL bytes, which std::string keeps, so find searches
    // beyond the first argument. The extra parentheses keep this from being parsed as a function
    // declaration.
    const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cmdline.find(text) != std::string::npos) found.push_back(name);
  }
  return found;
}

TEST(RealYtdlpDownload, TheDashPageGivesOneFileWithVideoAndAudio) {
  SKIP_WITHOUT_SYSTEM_YTDLP();
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  ASSERT_TRUE(site.nginx->lift_limit_rate());
  RealTool tool;
  records::RequestContext context;
  // Gives the run cookies, so the closing check for a leftover cookie file has something to test.
  context.cookies = "session=1";
  const auto run = tool.run_for(site.url("json_ld.html"), std::nullopt, context);
  ASSERT_TRUE(run);
  const Result result = tool.download(*run);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->parent_path(), tool.out());
  EXPECT_EQ(result->extension(), ".mp4");
  // One video and one audio stream of the page's two; beside them the embedded poster (a video
  // stream marked as attached picture) and the chapters' text track.
  const auto streams = ffprobe_rows(*result, "stream=codec_type:stream_disposition=attached_pic");
  // A row joins the two entries with a comma, so the poster reads "video,1" and is not counted.
  EXPECT_EQ(std::count(streams.begin(), streams.end(), "video,0"), 1) << ::testing::PrintToString(streams);
  EXPECT_EQ(std::count(streams.begin(), streams.end(), "audio,0"), 1) << ::testing::PrintToString(streams);
  const auto records = tool.records();
  // Starting, something in between and Finished make three; the check also guards front() and
  // back() below.
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records.front().stage, YtdlpStage::Starting);
  // The highest percent is taken and not the last, since video and audio are separate streams and
  // the percent need not rise steadily across both.
  EXPECT_DOUBLE_EQ(highest_download_percent(records), 100.0);
  EXPECT_EQ(records.back(), (YtdlpProgress{.stage = YtdlpStage::Finished, .percent = 100.0, .filename = result->string()}));
  EXPECT_TRUE(tool.no_cookie_file_left());
}

TEST(RealYtdlpDownload, AnHlsRowGivesItsFile) {
  SKIP_WITHOUT_SYSTEM_YTDLP();
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  ASSERT_TRUE(site.nginx->lift_limit_rate());
  RealTool tool;
  const auto run = tool.run_for(site.url("hls/master.m3u8"));
  ASSERT_TRUE(run);
  const Result result = tool.download(*run);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_TRUE(fs::is_regular_file(*result)) << *result;
  EXPECT_FALSE(ffprobe_rows(*result, "stream=codec_type").empty());
  EXPECT_EQ(tool.records().back().stage, YtdlpStage::Finished);
}

TEST(RealYtdlpDownload, ASectionIsCutAndItsReportLinesReachAHundred) {
  SKIP_WITHOUT_SYSTEM_YTDLP();
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  ASSERT_TRUE(site.nginx->lift_limit_rate());
  RealTool tool;
  const auto run = tool.run_for(site.url("video.html"), records::Section{1.5, 4.0});
  ASSERT_TRUE(run);
  // The section has to travel with the run, because download follows ffmpeg's report lines only
  // for a run that has one.
  ASSERT_TRUE(run->section);
  const Result result = tool.download(*run);
  ASSERT_TRUE(result) << result.error().message();
  const auto durations = ffprobe_rows(*result, "format=duration");
  ASSERT_EQ(durations.size(), 1u);
  const auto seconds = text::parse_float(durations[0]);
  ASSERT_TRUE(seconds) << durations[0];
  // 4.0 - 1.5 = 2.5 seconds; anything from 2.0 to 3.0 passes, which leaves room for a cut that is
  // not exact.
  EXPECT_NEAR(*seconds, 2.5, 0.5);
  // The section's records come from ffmpeg's report: bytes written, no total.
  const auto records = tool.records();
  const bool from_report = std::any_of(records.begin(), records.end(), [](const YtdlpProgress& r) {
    return r.stage == YtdlpStage::Downloading && r.downloaded_bytes && !r.total_bytes && r.percent == 100.0;
  });
  EXPECT_TRUE(from_report);
}

TEST(RealYtdlpDownload, AStopDuringAThrottledDownloadEndsItAndKeepsThePartialFiles) {
  SKIP_WITHOUT_SYSTEM_YTDLP();
  NUVEX_LAUNCH_OR_SKIP(site, nuvex::testing::video_fixtures::serve_video_fixtures());
  // The site's rate limit is left in place here, so the download lasts long enough to be stopped
  // midway.
  RealTool tool;
  const auto run = tool.run_for(site.url("slow/hls/master.m3u8"));
  ASSERT_TRUE(run);
  std::optional<Result> result;
  // Declared after tool, run and result, which it uses by reference. If an ASSERT below leaves the
  // test early, the jthread destructor requests the stop and joins while all three still exist.
  std::jthread downloader([&](std::stop_token stop) { result = tool.download(*run, stop); });
  // Bytes have come: the tool is inside the download.
  bool downloading = false;
  while (!downloading) {
    // The 60 seconds apply to each wait for a record, not to the loop as a whole.
    auto record = tool.receiver.recv_for(concurrency::steady_clock(), std::chrono::seconds(60));
    ASSERT_TRUE(record) << "no record with bytes";
    downloading = record->stage == YtdlpStage::Downloading && record->downloaded_bytes.value_or(0) > 0;
  }
  downloader.request_stop();
  downloader.join();
  // The first half says that the thread stored a result, the second that this result is an error.
  // Reading it without a lock is fine after join.
  ASSERT_TRUE(result && !*result);
  EXPECT_EQ(result->error().message(), "operation cancelled");
  // The output folder lies in this test's own temporary folder, so a command line that names it
  // belongs to this run. The check is repeated because processes may take a moment to disappear.
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return processes_naming(tool.out().string()).empty(); }));
  EXPECT_TRUE(fs::exists(tool.out()) && !fs::is_empty(tool.out()));
}

}  // namespace
}  // namespace nuvex::video::probe::real_downloads
