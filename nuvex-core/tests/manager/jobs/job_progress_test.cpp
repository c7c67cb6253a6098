/*
 * Checks how a running job and its stored item are merged into the progress record shown for a
 * download. Engine jobs, video jobs and torrents each have their own source of figures, and the
 * item's size and bytes fill in what the job does not know yet. Live jobs are test doubles whose
 * status and figures are set first and then read through the same calls for each kind. Retry
 * notices depend on time, so those tests run on a clock moved by hand. The last part checks the
 * rows that describe single connections.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/jobs/job_progress.hpp"
#include "nuvex-core/manager/jobs/torrent_live.hpp"
#include "support/live_job.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using engine::core::JobStatus;
using engine::core::SegmentView;
using engine::core::SegmentViewState;
using store::DownloadStatus;
using testing::LiveFigures;
using testing::LiveJob;
using testing::figures;
using testing::segments_only;

// Stands for a notice left on the job earlier, so that the tables show which statuses keep it and
// which replace it.
constexpr std::string_view kNotice = "Server allows 3 connections";

store::DownloadItem item_with(std::optional<std::uint64_t> size, std::uint64_t downloaded = 0) {
  store::DownloadItem item;
  item.id = "item-1";
  item.size = size;
  item.downloaded = downloaded;
  return item;
}

// One row of the engine job's status table: the job's status and figures, the item's size and
// bytes, and what the progress shows.
struct EngineCase {
  const char* name;
  JobStatus status;
  LiveFigures figures;
  // Used for the shown size when the job reports no total of its own.
  std::optional<std::uint64_t> item_size;
  // Shown while the job is starting; once it transfers, the job's own count takes over.
  std::uint64_t item_downloaded;
  DownloadStatus shown;
  std::optional<std::string> detail;
  std::uint64_t downloaded;
  std::optional<std::uint64_t> size;
};

class EngineProgress : public ::testing::TestWithParam<EngineCase> {};

// Status and figures are set before the progress is read, since the record is a snapshot. Speed
// and open connections are passed on unchanged in each row, and an engine job gives no fraction.
TEST_P(EngineProgress, FollowsTheStatusTable) {
  const EngineCase& c = GetParam();
  LiveJob live;
  live.move_to(c.status);
  live.set(c.figures);
  JobProgress progress = job_progress(live.running(std::string(kNotice)), item_with(c.item_size, c.item_downloaded));
  EXPECT_EQ(progress.id, "item-1");
  EXPECT_EQ(progress.status, c.shown);
  EXPECT_EQ(progress.detail, c.detail);
  EXPECT_EQ(progress.downloaded, c.downloaded);
  EXPECT_EQ(progress.size, c.size);
  EXPECT_EQ(progress.speed, c.figures.speed);
  EXPECT_EQ(progress.connections, c.figures.open_connections);
  EXPECT_EQ(progress.fraction, std::nullopt);
}

// A string_view does not convert to std::string by itself, so the optional detail in the rows
// needs this copy.
const std::string kNoticeText(kNotice);

// While transferring, bytes without an open connection mean retrying, but no bytes at all still
// counts as downloading: 500 bytes with 0 connections retries, 0 bytes with 0 connections does
// not. A job that has ended reads as downloading even with bytes and no connection. Finishing and
// remuxing put their own text in place of the notice. The job's total is preferred for the size,
// then the item's, and with neither it stays empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, EngineProgress,
    ::testing::Values(
        EngineCase{"StartingConnects", JobStatus::Starting, {}, std::nullopt, 0, DownloadStatus::connecting,
                   kNoticeText, 0, std::nullopt},
        // A resumed item keeps its bytes until the job has read its saved state.
        EngineCase{"StartingKeepsTheStoredBytes", JobStatus::Starting, {}, 1000, 700, DownloadStatus::connecting,
                   kNoticeText, 700, 1000},
        EngineCase{"BytesAndNoOpenConnectionRetry", JobStatus::Transferring, figures(500, 2000),
                   std::nullopt, 0, DownloadStatus::retrying, kNoticeText, 500, 2000},
        EngineCase{"NoBytesYetDownloads", JobStatus::Transferring, {}, std::nullopt, 0, DownloadStatus::downloading,
                   kNoticeText, 0, std::nullopt},
        EngineCase{"OpenConnectionsDownload", JobStatus::Transferring,
                   figures(500, 2000, 100, 2), std::nullopt, 0,
                   DownloadStatus::downloading, kNoticeText, 500, 2000},
        EngineCase{"NoTotalTakesTheItemSize", JobStatus::Transferring, figures(10, std::nullopt, 0, 1),
                   1000, 0, DownloadStatus::downloading, kNoticeText, 10, 1000},
        EngineCase{"NoTotalAndNoItemSizeIsNull", JobStatus::Transferring, figures(10, std::nullopt, 0, 1),
                   std::nullopt, 0, DownloadStatus::downloading, kNoticeText, 10, std::nullopt},
        EngineCase{"FinishingProcesses", JobStatus::Finishing, figures(2000, 2000), std::nullopt, 0,
                   DownloadStatus::processing, "Finishing", 2000, 2000},
        EngineCase{"RemuxingProcesses", JobStatus::Remuxing, figures(2000, 2000), std::nullopt, 0,
                   DownloadStatus::processing, "Remuxing with ffmpeg", 2000, 2000},
        EngineCase{"EndedStillDownloads", JobStatus::Paused, figures(300, 2000), std::nullopt, 0,
                   DownloadStatus::downloading, kNoticeText, 300, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineProgressRecord, EtaInWholeSecondsAndKeysInOrder) {
  LiveJob live;
  live.move_to(JobStatus::Transferring);
  LiveFigures f = figures(500, 2000, 512, 4);
  // Chosen just below 3 seconds to show that the remainder is cut off, not rounded.
  f.eta = std::chrono::milliseconds(2900);
  live.set(f);
  JobProgress progress = job_progress(live.running(), item_with(std::nullopt));
  EXPECT_EQ(progress.eta_secs, 2U);
  // The whole text is compared, so the key order is fixed too. An absent detail is written as
  // null, while an absent fraction has no key.
  EXPECT_EQ(json::write_text(progress).value(),
            R"({"id":"item-1","status":"downloading","downloaded":500,"size":2000,"speed":512,"etaSecs":2,)"
            R"("connections":4,"detail":null})");
}

// A retry the job announced: until bytes arrive past those it had then, the item is retrying and
// says why, which attempt it is and how long the wait has left on the job's clock.
struct RetryCase {
  const char* name;
  JobStatus status;
  // The byte count when the retry was announced; a higher count later means the transfer has moved
  // on.
  std::uint64_t bytes_at_retry;
  LiveFigures figures;
  DownloadStatus shown;
  std::optional<std::string> detail;
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class EngineRetry : public ::testing::TestWithParam<RetryCase> {};

constexpr const char* kRefused = "network error: connection refused by 127.0.0.1:1";
// Has to agree with the reason, attempt, limit and wait passed to the entry in the test below.
const std::string kRetryText = std::string(kRefused) + " — attempt 3 of 10, next in 8 s";

TEST_P(EngineRetry, ShowsTheReasonAndTheAttempt) {
  const RetryCase& c = GetParam();
  // This clock stands still unless it is moved, so the full 8 seconds are still left when the
  // progress is read.
  concurrency::ManualClock clock;
  LiveJob live(clock);
  live.move_to(c.status);
  live.set(c.figures);
  auto entry = std::make_shared<EngineJobEntry>(live.handle());
  entry->set_detail(std::string(kNotice));
  // Comes after the notice because it replaces it. That is why the row with new bytes ends up with
  // no detail instead of falling back to the older text.
  entry->note_retry(kRefused, 3, 10, std::chrono::seconds(8), c.bytes_at_retry);
  const JobProgress progress = job_progress(RunningJob{running_job::Engine{entry}}, item_with(std::nullopt));
  EXPECT_EQ(progress.status, c.shown);
  EXPECT_EQ(progress.detail, c.detail);
}

// An announced retry changes the plain table: starting reads as retrying, not connecting, and so
// does a transfer with 0 bytes and no connection, which would otherwise read as downloading. In
// the row with new bytes, 600 against 500 at the retry ends it. Finishing overrides the retry in
// both status and text.
INSTANTIATE_TEST_SUITE_P(
    Rows, EngineRetry,
    ::testing::Values(
        RetryCase{"RefusedAtTheStart", JobStatus::Starting, 0, {}, DownloadStatus::retrying, kRetryText},
        RetryCase{"WaitingWorkers", JobStatus::Transferring, 500, figures(500, 2000), DownloadStatus::retrying,
                  kRetryText},
        RetryCase{"NoBytesYetWithNoConnection", JobStatus::Transferring, 0, {}, DownloadStatus::retrying, kRetryText},
        // Other connections are open: the item downloads, and the retry is its notice.
        RetryCase{"OtherConnectionsOpen", JobStatus::Transferring, 500, figures(500, 2000, 0, 2),
                  DownloadStatus::downloading, kRetryText},
        // Bytes came after the retry: it worked, and the notice it replaced is gone too.
        RetryCase{"BytesSinceTheRetry", JobStatus::Transferring, 500, figures(600, 2000, 100, 1),
                  DownloadStatus::downloading, std::nullopt},
        RetryCase{"FinishingIsNotRetrying", JobStatus::Finishing, 0, figures(2000, 2000), DownloadStatus::processing,
                  "Finishing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineRetryWait, CountsDownOnTheJobsClockAndEndsWithANewNotice) {
  concurrency::ManualClock clock;
  LiveJob live(clock);
  auto entry = std::make_shared<EngineJobEntry>(live.handle());
  const RunningJob job{running_job::Engine{entry}};
  entry->note_retry("server responded with HTTP 500", 1, 10, std::chrono::seconds(2), 0);
  EXPECT_EQ(job_progress(job, item_with(std::nullopt)).detail,
            "server responded with HTTP 500 — attempt 1 of 10, next in 2 s");
  clock.advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(job_progress(job, item_with(std::nullopt)).detail,
            "server responded with HTTP 500 — attempt 1 of 10, next in 1 s");
  clock.advance(std::chrono::seconds(1));
  const JobProgress under_way = job_progress(job, item_with(std::nullopt));
  EXPECT_EQ(under_way.status, DownloadStatus::retrying);
  EXPECT_EQ(under_way.detail, "server responded with HTTP 500 — attempt 1 of 10");
  entry->set_detail(std::nullopt);  // the job moved on to its transfer
  const JobProgress connected = job_progress(job, item_with(std::nullopt));
  EXPECT_EQ(connected.status, DownloadStatus::connecting);
  EXPECT_EQ(connected.detail, std::nullopt);
}

// What the video job reports about itself, as opposed to the figures of its engine streams. An
// absent total or fraction means unknown, not zero.
VideoProgress tool_progress(std::optional<std::uint64_t> total, std::optional<double> fraction,
                           std::uint64_t downloaded, std::optional<std::string> stage = std::nullopt,
                           DownloadStatus status = DownloadStatus::downloading) {
  VideoProgress p;
  p.total = total;
  p.fraction = fraction;
  p.downloaded = downloaded;
  p.stage = std::move(stage);
  p.status = status;
  return p;
}

// The streams are added in the order given, which later decides the order of their connection
// rows. An empty list leaves the job's own progress as the source of the figures.
RunningJob video_job(const std::vector<const LiveJob*>& streams, VideoProgress progress) {
  auto control = std::make_shared<VideoJobControl>();
  for (const LiveJob* stream : streams) control->add_engine_job(stream->handle());
  control->set_progress(std::move(progress));
  return RunningJob{running_job::Video{control}};
}

// Bytes, speeds and connections are added up: 600 + 200, 300 + 100 and 3 + 1. The sizes are not,
// because the audio total is unknown and 4000 alone would be too small. The item's 9000 is shown
// instead, and no remaining time is given.
TEST(VideoProgressOfStreams, SumsAndTheItemSizeWhenOneTotalIsUnknown) {
  LiveJob video;
  LiveJob audio;
  video.set(figures(600, 4000, 300, 3));
  audio.set(figures(200, std::nullopt, 100, 1));
  JobProgress progress =
      job_progress(video_job({&video, &audio}, tool_progress(std::nullopt, std::nullopt, 0, "Downloading video")),
                   item_with(9000));
  EXPECT_EQ(progress.status, DownloadStatus::downloading);
  EXPECT_EQ(progress.detail, "Downloading video");
  EXPECT_EQ(progress.downloaded, 800U);
  EXPECT_EQ(progress.speed, 400U);
  EXPECT_EQ(progress.connections, 4U);
  EXPECT_EQ(progress.size, 9000U);
  EXPECT_EQ(progress.eta_secs, std::nullopt);
  EXPECT_EQ(progress.fraction, std::nullopt);
}

// With both totals known their sum, 4000 + 1000, is preferred to the item's 9000. The remaining
// time comes out as 10.5 seconds before it is cut to whole ones.
TEST(VideoProgressOfStreams, EveryTotalKnownGivesTheirSumAndAWholeSecondEta) {
  LiveJob video;
  LiveJob audio;
  video.set(figures(600, 4000, 300, 3));
  audio.set(figures(200, 1000, 100, 1));
  JobProgress progress = job_progress(video_job({&video, &audio}, {}), item_with(9000));
  EXPECT_EQ(progress.size, 5000U);
  EXPECT_EQ(progress.eta_secs, 10U);  // (5000 - 800) / 400, rounded down
}

// A fraction and a size are not shown together: the tool's total of 5000 and the item's 9000 are
// both set aside.
TEST(VideoProgressOfTheTool, AFractionOnlyGivesTheFractionAndNoSize) {
  JobProgress progress = job_progress(
      video_job({}, tool_progress(5000, 0.25, 10, "Downloading")), item_with(9000));
  EXPECT_EQ(progress.fraction, 0.25);
  EXPECT_EQ(progress.size, std::nullopt);
  EXPECT_EQ(progress.downloaded, 10U);
  EXPECT_EQ(progress.connections, 0U);
  // The size key stays in the text as null, and the fraction is the last key, as the closing brace
  // in the second search shows.
  EXPECT_NE(json::write_text(progress).value().find(R"("size":null,)"), std::string::npos);
  EXPECT_NE(json::write_text(progress).value().find(R"(,"fraction":0.25})"), std::string::npos);
}

// Without a fraction the tool's own total comes first and the item's size second. The fraction key
// must be missing altogether, not null.
TEST(VideoProgressOfTheTool, SizesWithoutAFractionLeaveTheKeyOut) {
  JobProgress tool_total = job_progress(video_job({}, tool_progress(5000, std::nullopt, 10)), item_with(9000));
  EXPECT_EQ(tool_total.size, 5000U);
  EXPECT_EQ(json::write_text(tool_total).value().find("fraction"), std::string::npos);
  JobProgress item_size = job_progress(video_job({}, tool_progress(std::nullopt, std::nullopt, 10)), item_with(9000));
  EXPECT_EQ(item_size.size, 9000U);
}

TorrentStatus torrent_status(TorrentState state, std::uint64_t downloaded, std::uint64_t total, std::uint32_t peers) {
  TorrentStatus s;
  s.state = state;
  s.downloaded = downloaded;
  s.total = total;
  s.peers = peers;
  return s;
}

// An empty status stands for a torrent that has not reported anything yet.
RunningJob torrent_job(std::optional<TorrentStatus> status) {
  auto control = std::make_shared<TorrentJobControl>("0123456789abcdef0123456789abcdef01234567");
  control->set_status(std::move(status));
  return RunningJob{running_job::Task{control}};
}

// The complete record is compared, so a field added to it later is checked here as well. Bytes and
// size both come from the item, since the torrent has none to give.
TEST(TorrentProgress, WithoutAStatusFetchesMetadataWithTheStoredBytes) {
  JobProgress progress = job_progress(torrent_job(std::nullopt), item_with(4096, 1024));
  EXPECT_EQ(progress, (JobProgress{.id = "item-1", .status = DownloadStatus::connecting, .downloaded = 1024,
                                   .size = 4096, .speed = 0, .eta_secs = std::nullopt, .connections = 0,
                                   .detail = "Fetching metadata", .fraction = std::nullopt}));
}

// While existing data is checked the torrent counts as connecting, and its total of 800 beats the
// item's 4096. A total of 0 means unknown, so the second status falls back to the item's size. The
// peers serve both as the connection count and as the detail text.
TEST(TorrentProgress, StatusesGiveTheStageAndThePeers) {
  JobProgress checking =
      job_progress(torrent_job(torrent_status(TorrentState::Checking, 50, 800, 0)), item_with(4096));
  EXPECT_EQ(checking.status, DownloadStatus::connecting);
  EXPECT_EQ(checking.detail, "Checking existing data");
  EXPECT_EQ(checking.size, 800U);
  TorrentStatus status = torrent_status(TorrentState::Live, 300, 0, 3);
  status.eta_secs = 7;
  status.download_speed = 64;
  JobProgress live = job_progress(torrent_job(status), item_with(4096));
  EXPECT_EQ(live.status, DownloadStatus::downloading);
  EXPECT_EQ(live.detail, "3 peers");
  EXPECT_EQ(live.connections, 3U);
  EXPECT_EQ(live.downloaded, 300U);
  EXPECT_EQ(live.size, 4096U);  // the torrent's total is not known yet
  EXPECT_EQ(live.speed, 64U);
  EXPECT_EQ(live.eta_secs, 7U);
}

// The five rows cover the segment states one by one, and their names change on the way out:
// waiting becomes idle, complete becomes done and interrupted becomes failed. Code reading the
// JSON depends on these words and on the key order.
TEST(ConnectionDetails, EngineRowsInOrderWithTheirStateTexts) {
  LiveJob live;
  live.set(segments_only({SegmentView{0, 50, 100, 10, SegmentViewState::Downloading},
                         SegmentView{100, 100, 200, 0, SegmentViewState::Waiting},
                         SegmentView{200, 300, 300, 0, SegmentViewState::Complete},
                         SegmentView{300, 310, 400, 0, SegmentViewState::Retrying},
                         SegmentView{400, 420, 500, 0, SegmentViewState::Interrupted}}));
  std::vector<ConnectionRow> rows = live.running().connection_details();
  ASSERT_EQ(rows.size(), 5U);
  EXPECT_EQ(rows[0], (ConnectionRow{0, 50, 100, 10, ConnectionState::active}));
  EXPECT_EQ(json::write_text(rows).value(),
            R"([{"start":0,"pos":50,"end":100,"speed":10,"state":"active"},)"
            R"({"start":100,"pos":100,"end":200,"speed":0,"state":"idle"},)"
            R"({"start":200,"pos":300,"end":300,"speed":0,"state":"done"},)"
            R"({"start":300,"pos":310,"end":400,"speed":0,"state":"retrying"},)"
            R"({"start":400,"pos":420,"end":500,"speed":0,"state":"failed"}])");
}

// Rows of the streams are joined, first the video's, then the audio's. Positions count within
// their own stream, so two rows can both start at 0 and the start does not identify a row. The
// empty segment from 50 to 50 is kept.
TEST(ConnectionDetails, VideoRowsFollowTheStreamsAndTorrentsHaveNone) {
  LiveJob video;
  LiveJob audio;
  video.set(segments_only({SegmentView{0, 10, 100, 5, SegmentViewState::Downloading}}));
  audio.set(segments_only({SegmentView{0, 20, 50, 0, SegmentViewState::Waiting},
                          SegmentView{50, 50, 50, 0, SegmentViewState::Complete}}));
  std::vector<ConnectionRow> rows = video_job({&video, &audio}, {}).connection_details();
  EXPECT_EQ(rows, (std::vector<ConnectionRow>{{0, 10, 100, 5, ConnectionState::active},
                                              {0, 20, 50, 0, ConnectionState::idle},
                                              {50, 50, 50, 0, ConnectionState::done}}));
  EXPECT_TRUE(torrent_job(std::nullopt).connection_details().empty());
}

// Both calls pass a null session. The engine job has no torrent details to give, and a torrent job
// without a session gives an empty result too, so callers need no check of their own beforehand.
TEST(TorrentLiveDetails, NoneForOtherKindsAndWithoutASession) {
  LiveJob live;
  EXPECT_EQ(torrent_live_details(live.running(), nullptr, {}), std::nullopt);
  EXPECT_EQ(torrent_live_details(torrent_job(std::nullopt), nullptr, {}), std::nullopt);
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
