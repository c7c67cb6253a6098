/*
 * Pins how the tool's output lines, exit code, cookies and stop requests turn into a path or an
 * error plus progress records. A test lists the outcomes of successive tool starts, builds a
 * Downloading on them, calls download and compares the result, the records and the logged starts.
 * Where no retry may happen, a second successful outcome is often listed as well, so that an
 * unwanted retry would show. records and stages empty the same channel, so a test reads it through
 * one of them. Tests that stop a running tool download on a second thread and wait for the logged
 * start first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/log/filter.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-video/probe/video_download.hpp"
#include "scenario_service.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/proc_table.hpp"

// A namespace of its own: the test files of this folder are compiled together.
namespace nuvex::video::probe::download_runs {
namespace {

namespace fs = std::filesystem;
using command_line::YtDlpRun;
using errors::VideoError;
using nuvex::testing::fake_tools::ScenarioRun;
using nuvex::testing::fake_tools::ScenarioStart;
using progress::YtdlpProgress;
using progress::YtdlpStage;
using Result = std::expected<fs::path, VideoError>;

// The host decides about a retry: kRefusal leads to a second run for kYoutube but not for this
// page.
const std::string kPage = "https://site.example/watch/1";
const std::string kYoutube = "https://www.youtube.com/watch?v=abc";
const char* kBrowserStoreError = "ERROR: could not find chrome cookies database in \"/home/u/.config/google-chrome\"\n";
const char* kRefusal = "ERROR: [youtube] abc: The page needs to be reloaded.\n";

// The exit code comes before the error text, unlike in ScenarioRun, so a plain success needs just
// its output.
ScenarioRun prints(std::string out, int code = 0, std::string err = "") {
  return {.out = std::move(out), .err = std::move(err), .exit_code = code};
}

// Cookies are set by default, so an ordinary run has a cookie file to write and the checks for
// leftovers mean something. output_dir stays empty and section unset unless a test fills them in.
YtDlpRun run_of(std::string url = kPage, std::optional<std::string> cookies = "a=1; b=2") {
  YtDlpRun run;
  run.url = std::move(url);
  run.args = {"--newline"};
  run.cookies = std::move(cookies);
  return run;
}

// With a browser configured the tool is started with "--cookies-from-browser", and a failure to
// read that browser's store may be retried without it.
tools::VideoConfig with_browser() {
  tools::VideoConfig config;
  config.cookies_from_browser = "chrome";
  return config;
}

// The scenario stand-in as the service's yt-dlp, and the receiving end of a run's progress.
struct Downloading : ScenarioService {
  using ScenarioService::ScenarioService;

  Result download(const YtDlpRun& run, std::stop_token stop = {}) { return probe::download(*tools, run, sender, stop); }

  // The records sent so far, in order.
  std::vector<YtdlpProgress> records() {
    // Does not wait: it takes what is queued and leaves the channel empty, so it belongs after
    // download has returned.
    std::vector<YtdlpProgress> got;
    while (auto record = receiver.try_recv()) got.push_back(std::move(*record));
    return got;
  }
  // Built on records, so it uses up the queued records as well.
  std::vector<YtdlpStage> stages() {
    std::vector<YtdlpStage> got;
    for (const auto& record : records()) got.push_back(record.stage);
    return got;
  }
  // A missing cookie folder counts as clean; without the exists check is_empty would throw on it.
  bool no_cookie_file_left() const { return !fs::exists(cookie_folder()) || fs::is_empty(cookie_folder()); }

  std::pair<ProgressSender, concurrency::Receiver<YtdlpProgress>> channel = concurrency::make_channel<YtdlpProgress>();
  // A reference into channel, which has to be initialized before it and so stays above.
  ProgressSender& sender = channel.first;
  concurrency::Receiver<YtdlpProgress>& receiver = channel.second;
};

// Makes a printable text of either outcome; error() may be called only when there is no value.
std::string message_of(const Result& result) { return result ? "the file " + result->string() : result.error().message(); }

// Every process the start left is gone: the tool, its child and the rest of its group.
bool nothing_left_of(const ScenarioStart& start) {
  // The tool's pid is also used as its process group's id, so members other than the known child
  // are found too. Without a recorded child that part passes, so a test that relies on it must
  // first check that child is set. The check is repeated since processes may end a little after
  // the run returns.
  return nuvex::testing::fixtures::eventually([&] {
    return nuvex::testing::fixtures::ended(start.pid) && (!start.child || nuvex::testing::fixtures::ended(*start.child)) &&
           nuvex::testing::fixtures::live_members_of_group(start.pid).empty();
  });
}

TEST(VideoDownload, AFileMarkerAndExitZeroGiveThePathAfterTheLinesRecords) {
  Downloading d({prints("NUVEX {\"status\": \"downloading\", \"downloaded_bytes\": 500, \"total_bytes\": 1000}\n"
                        "[download] Destination: /out/a.f1.mp4\n"
                        "NUVEXFILE \"/out/a b.mp4\"\n")});
  const Result result = d.download(run_of());
  ASSERT_TRUE(result) << message_of(result);
  // The marker's path was printed in quotes because of its space, and the result has it without
  // them.
  EXPECT_EQ(*result, fs::path("/out/a b.mp4"));
  const auto records = d.records();
  // Four records: the start, the progress line, the Destination line and the end. The file marker
  // adds none of its own besides Finished.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], YtdlpProgress{});
  EXPECT_EQ(records[1].stage, YtdlpStage::Downloading);
  // 500 of 1000 bytes make 50 percent.
  EXPECT_EQ(records[1].percent, 50.0);
  EXPECT_EQ(records[2].filename, "/out/a.f1.mp4");
  EXPECT_EQ(records[3], (YtdlpProgress{.stage = YtdlpStage::Finished, .percent = 100.0, .filename = "/out/a b.mp4"}));
  EXPECT_TRUE(d.no_cookie_file_left());
}

TEST(VideoDownload, TheSecondFileMarkerWins) {
  // Paths without quotes are accepted too, and a later marker replaces an earlier one.
  Downloading d({prints("NUVEXFILE /out/first.mp4\nNUVEXFILE /out/second.mp4\n")});
  const Result result = d.download(run_of());
  ASSERT_TRUE(result) << message_of(result);
  EXPECT_EQ(*result, fs::path("/out/second.mp4"));
}

TEST(VideoDownload, ExitZeroWithoutAFileIsAnErrorWithoutFinished) {
  Downloading d({prints("[download] Destination: /out/a.mp4\n")});
  const Result result = d.download(run_of());
  ASSERT_FALSE(result);
  ASSERT_TRUE(result.error().is<VideoError::Other>()) << result.error().message();
  EXPECT_EQ(result.error().message(), "yt-dlp finished but did not report the output file");
  // The Destination line alone counts as Downloading; it names a file but does not stand in for
  // the file marker.
  EXPECT_EQ(d.stages(), (std::vector<YtdlpStage>{YtdlpStage::Starting, YtdlpStage::Downloading}));
  EXPECT_TRUE(d.no_cookie_file_left());
}

TEST(VideoDownload, AFailureTakesTheLastErrorElseTheLastLineThatMeantNothing) {
  std::string many;
  for (int i = 1; i <= 25; ++i) many += "line " + std::to_string(i) + "\n";
  // In the first case "second" wins although noise on the same stream follows it, as an ERROR line
  // goes before other text. In the second the blank lines are skipped, which leaves "c". In the
  // last the Destination line is understood as progress and the warning is handled separately, so
  // nothing remains and the text is "unknown error".
  const struct {
    const char* name;
    ScenarioRun run;
    std::string message;
  } cases[] = {
      {"two errors", prints("", 1, "ERROR: first\nERROR: second\nlater noise\n"), "second"},
      {"lines a b c", prints("a\nb\n   \nc\n\n", 1, "\n"), "c"},
      {"nothing", prints("", 1), "unknown error"},
      {"25 lines", prints(many, 1), "line 25"},
      {"exit 3", prints("[download] Destination: /a\n", 3, "WARNING: slow\n"), "unknown error"},
  };
  for (const auto& c : cases) {
    Downloading d({c.run});
    const Result result = d.download(run_of());
    ASSERT_FALSE(result) << c.name;
    const auto* failed = result.error().get_if<VideoError::ToolFailed>();
    ASSERT_NE(failed, nullptr) << c.name << ": " << result.error().message();
    EXPECT_EQ(failed->tool, tools::ToolKind::yt_dlp) << c.name;
    EXPECT_EQ(failed->code, c.run.exit_code) << c.name;
    EXPECT_EQ(failed->message, c.message) << c.name;
    EXPECT_TRUE(d.no_cookie_file_left()) << c.name;
    // An ordinary failure is not retried.
    EXPECT_EQ(d.starts().size(), 1u) << c.name;
  }
}

TEST(VideoDownload, AWarningOnlyWritesADebugLogEntry) {
  log::set_filter(*log::Filter::parse("nuvex_video::probe=debug,warn"));
  log::CapturedLog log;
  Downloading d({prints("WARNING: [generic] falling back\nNUVEXFILE /out/a.mp4\n")});
  const Result result = d.download(run_of());
  // Put back before the first ASSERT, which could leave the test and pass the changed filter on to
  // later tests in the same process.
  log::set_filter(log::Filter::default_filter());
  ASSERT_TRUE(result) << message_of(result);
  // The warning yields no progress record; it shows up in the log alone.
  EXPECT_EQ(d.stages(), (std::vector<YtdlpStage>{YtdlpStage::Starting, YtdlpStage::Finished}));
  const auto records = log.sink().records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::debug);
  EXPECT_EQ(records[0].body(), "nuvex_video::probe: yt-dlp warning: [generic] falling back");
}

TEST(VideoDownload, ReportLinesFeedTheSectionTrackerOnlyWithASection) {
  const std::string report = "out_time_us=1500000\ntotal_size=100\nspeed=1x\nprogress=continue\n";
  {
    Downloading d({prints(report + "NUVEXFILE /out/a.mp4\n")});
    YtDlpRun run = run_of();
    // The section is 4.5 - 1.5 = 3 seconds long. The report's 1500000 microseconds are 1.5 seconds
    // of it, so 50 percent; the other 1.5 seconds at speed 1x are reported as an eta of 2.
    run.section = records::Section{1.5, 4.5};
    const Result result = d.download(run);
    ASSERT_TRUE(result) << message_of(result);
    const auto records = d.records();
    // The four report lines together give one record, between Starting and Finished.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].stage, YtdlpStage::Downloading);
    EXPECT_EQ(records[1].percent, 50.0);
    EXPECT_EQ(records[1].downloaded_bytes, 100u);
    EXPECT_EQ(records[1].eta, 2u);
  }
  {  // Without a section they mean nothing, so the last of them is a failure's message.
    Downloading d({prints(report, 1)});
    const Result result = d.download(run_of());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().get_if<VideoError::ToolFailed>()->message, "progress=continue");
    EXPECT_EQ(d.stages(), std::vector<YtdlpStage>{YtdlpStage::Starting});
  }
}

TEST(VideoDownload, TheOutputFolderIsMadeOnlyWhenGiven) {
  {
    Downloading d({prints("NUVEXFILE /out/a.mp4\n")});
    // Counts the entries of the current folder, since an empty output_dir must not lead to
    // anything being created there.
    const auto before = std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator());
    ASSERT_TRUE(d.download(run_of()));
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), before);
  }
  {
    Downloading d({prints("NUVEXFILE /out/a.mp4\n")});
    YtDlpRun run = run_of();
    // Three levels are missing, so the parents have to be made along with the last folder.
    run.output_dir = d.dir.path() / "videos" / "2026" / "new";
    const Result result = d.download(run);
    ASSERT_TRUE(result) << message_of(result);
    EXPECT_TRUE(fs::is_directory(run.output_dir));
  }
  {  // A file in the way: an I/O error before the tool starts, and no cookie file.
    Downloading d({prints("NUVEXFILE /out/a.mp4\n")});
    YtDlpRun run = run_of();
    run.output_dir = d.dir.path() / "taken";
    // The temporary stream closes at the end of this statement, which leaves a regular file where
    // the folder should go.
    std::ofstream(run.output_dir) << "x";
    const Result result = d.download(run);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is<VideoError::Io>()) << result.error().message();
    // No start was logged, so the folder is made before the tool is run.
    EXPECT_TRUE(d.starts().empty());
    EXPECT_TRUE(d.no_cookie_file_left());
  }
}

// --- Stopping ----------------------------------------------------------------------------------

TEST(VideoDownloadStop, AStopWhileTheToolWritesEndsItsWholeGroupAndIsNotRetried) {
  // The first tool keeps its streams open, so the stop meets the run while it reads. The second
  // closes them after an ERROR line, so the stop meets the wait for its exit; the outcome must
  // still be Cancelled and not ToolFailed.
  const ScenarioRun runs[] = {{.out = "NUVEX {\"downloaded_bytes\": 1}\n", .pause = true, .child = true},
                              {.out = "NUVEX {}\n", .err = "ERROR: x\n", .pause = true, .child = true, .close_output = true}};
  for (const ScenarioRun& run : runs) {
    // A browser setting and a second, successful outcome are at hand, so a retry after the stop
    // would show as a second start.
    Downloading d({run, prints("NUVEXFILE /out/a.mp4\n")}, with_browser());
    std::optional<Result> result;
    // Declared after d and result, so on an early return it is stopped and joined before they are
    // destroyed.
    std::jthread downloader([&](std::stop_token stop) { result = d.download(run_of(), stop); });
    const auto starts = nuvex::testing::fake_tools::wait_for_starts(d.program, 1);
    ASSERT_EQ(starts.size(), 1u);
    // nothing_left_of passes over a missing child, so the child has to be confirmed here.
    ASSERT_TRUE(starts[0].child);
    // The path is taken from the logged arguments while the tool runs; the check after the stop
    // can then ask for that very file.
    const fs::path cookie_file = starts[0].after("--cookies").value();
    EXPECT_TRUE(fs::exists(cookie_file));
    if (run.close_output) {
      // The tool has closed its streams: the run is waiting for its exit.
      EXPECT_TRUE(nuvex::testing::fixtures::eventually(
          [&] { return !fs::exists("/proc/" + std::to_string(starts[0].pid) + "/fd/1"); }));
    }
    downloader.request_stop();
    downloader.join();
    ASSERT_TRUE(result && !*result);
    EXPECT_TRUE(result->error().is<VideoError::Cancelled>()) << result->error().message();
    EXPECT_EQ(result->error().message(), "operation cancelled");
    EXPECT_TRUE(nothing_left_of(starts[0]));
    EXPECT_FALSE(fs::exists(cookie_file));
    EXPECT_EQ(d.starts().size(), 1u);
    EXPECT_EQ(d.stages().front(), YtdlpStage::Starting);
  }
}

TEST(VideoDownloadStop, AStopBeforeTheStartEndsTheToolRightAfterItsStartingRecord) {
  // The scripted tool pauses after its output and does not end by itself, so the stop has to end
  // it.
  Downloading d({{.out = "NUVEXFILE /out/a.mp4\n", .pause = true, .child = true}});
  std::stop_source stop;
  stop.request_stop();
  const Result result = d.download(run_of(), stop.get_token());
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::Cancelled>());
  // Starting is sent even when the stop was requested beforehand, and the file marker in the
  // output does not lead to Finished.
  EXPECT_EQ(d.stages(), std::vector<YtdlpStage>{YtdlpStage::Starting});
  // Killed at once: most often before the stand-in could log its start.
  for (const ScenarioStart& start : d.starts()) EXPECT_TRUE(nothing_left_of(start));
  EXPECT_TRUE(d.no_cookie_file_left());
}

TEST(VideoDownloadStop, ADroppedRunLeavesNeitherTheToolNorTheCookieFile) {
  Downloading d({{.out = "NUVEX {}\n", .pause = true, .child = true}});
  // Lives outside the block below, so the pids are still known after the thread has been joined.
  std::vector<ScenarioStart> starts;
  {
    std::jthread downloader([&](std::stop_token stop) { (void)d.download(run_of(), stop); });
    starts = nuvex::testing::fake_tools::wait_for_starts(d.program, 1);
    ASSERT_EQ(starts.size(), 1u);
    // The receiver goes first: the run's sends are dropped and it goes on.
    d.receiver.close();
  }  // the thread is asked to stop and joined
  EXPECT_TRUE(nothing_left_of(starts[0]));
  EXPECT_TRUE(d.no_cookie_file_left());
}

// --- The cookie retries ------------------------------------------------------------------------

TEST(VideoDownloadRetries, AnUnreadableBrowserStoreRunsOnceMoreWithoutIt) {
  // The outcomes are used in order: the first start fails on the browser's store, the second
  // succeeds.
  Downloading d({prints("", 1, kBrowserStoreError), prints("NUVEXFILE /out/a.mp4\n")}, with_browser());
  const Result result = d.download(run_of());
  ASSERT_TRUE(result) << message_of(result);
  EXPECT_EQ(*result, fs::path("/out/a.mp4"));
  // Starting is sent once for each start of the tool, so a retry shows as a second one, while
  // Finished comes once.
  EXPECT_EQ(d.stages(), (std::vector<YtdlpStage>{YtdlpStage::Starting, YtdlpStage::Starting, YtdlpStage::Finished}));
  const auto starts = d.starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].after("--cookies-from-browser"), "chrome");
  EXPECT_FALSE(starts[1].has("--cookies-from-browser"));
  EXPECT_TRUE(d.no_cookie_file_left());
}

TEST(VideoDownloadRetries, BothFailuresAreNamedWhenTheSecondRunFailsToo) {
  Downloading d({prints("", 1, kBrowserStoreError), prints("", 2, "ERROR: Unsupported URL\n")}, with_browser());
  const Result result = d.download(run_of());
  ASSERT_FALSE(result);
  const auto* failed = result.error().get_if<VideoError::ToolFailed>();
  ASSERT_NE(failed, nullptr) << result.error().message();
  // The exit code is the second run's; the first run's error survives in the brackets of the
  // message, without its "ERROR: ".
  EXPECT_EQ(failed->code, 2);
  EXPECT_EQ(failed->message, "Unsupported URL (tried without browser cookies: could not find chrome cookies database in "
                             "\"/home/u/.config/google-chrome\")");
}

TEST(VideoDownloadRetries, ARefusedYoutubePageRunsAgainWithoutItsCookies) {
  // No browser is configured here; what the second run leaves out is the page's own cookie file.
  Downloading d({prints("", 1, kRefusal), prints("NUVEXFILE /out/abc.mp4\n")});
  const Result result = d.download(run_of(kYoutube));
  ASSERT_TRUE(result) << message_of(result);
  const auto starts = d.starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_TRUE(starts[0].has("--cookies"));
  EXPECT_FALSE(starts[1].has("--cookies"));
  // The retry asks for the same page, with the address still the last argument.
  EXPECT_EQ(starts[1].args.back(), kYoutube);
  EXPECT_TRUE(d.no_cookie_file_left());
}

TEST(VideoDownloadRetries, WithoutABrowserOrElsewhereThereIsNoSecondRun) {
  const struct {
    std::string page;
    const char* err;
  } cases[] = {{kPage, kBrowserStoreError}, {kPage, kRefusal}};
  for (const auto& c : cases) {
    // The second outcome would succeed, so a retry would turn the expected failure into a file.
    Downloading d({prints("", 1, c.err), prints("NUVEXFILE /out/a.mp4\n")});
    EXPECT_FALSE(d.download(run_of(c.page)));
    EXPECT_EQ(d.starts().size(), 1u) << c.err;
  }
}

TEST(VideoDownload, WithoutTheToolIsToolMissingAndWritesNoCookieFile) {
  Downloading d({prints("NUVEXFILE /out/a.mp4\n")});
  // Removed after the service was built with this path, so the absence is noticed during download.
  fs::remove(d.program);
  const Result result = d.download(run_of());
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::ToolMissing>()) << result.error().message();
  EXPECT_TRUE(d.no_cookie_file_left());
  // Not even Starting is sent when there is no tool to start.
  EXPECT_TRUE(d.records().empty());
}

}  // namespace
}  // namespace nuvex::video::probe::download_runs
