#include "nuvex-video/media/ffmpeg_in_span.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nuvex-video/ffmpeg/base_args.hpp"
#include "nuvex-video/ffmpeg/run_ffmpeg.hpp"
#include "nuvex-video/media/convert/native_vorbis.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"

namespace nuvex::video::media {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kFfmpeg = "/usr/bin/ffmpeg";

std::vector<std::string> with_base_args(std::vector<std::string> args) {
  std::vector<std::string> all(ffmpeg::FFMPEG_BASE_ARGS.begin(), ffmpeg::FFMPEG_BASE_ARGS.end());
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// One second in real time, a progress block every 0.1 s.
std::vector<std::string> one_second_run() {
  return with_base_args({"-stats_period", "0.1", "-re", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=1",
                         "-f", "null", "-"});
}

std::string outcome(const std::expected<void, errors::VideoError>& result) {
  return result ? "ok" : result.error().message();
}

TEST(RunFfmpegInSpan, ReportsFractionsInsideTheSpanWithTheRetryingFlag) {
  std::vector<SpanReport> reports;
  const auto result = run_ffmpeg_in_span(
      1.0, kFfmpeg, one_second_run(), [&reports](const SpanReport& report) { reports.push_back(report); }, {},
      Span{0.3, 1.0}, true);
  ASSERT_TRUE(result) << outcome(result);
  ASSERT_FALSE(reports.empty());
  double last = 0.3;
  for (const auto& report : reports) {
    EXPECT_TRUE(report.retrying);
    ASSERT_TRUE(report.progress);
    EXPECT_GE(*report.progress, last);
    EXPECT_LE(*report.progress, 1.0);
    last = *report.progress;
  }
}

TEST(RunFfmpegInSpan, WithoutDurationNoReportHasAFraction) {
  std::vector<SpanReport> reports;
  const auto result = run_ffmpeg_in_span(
      std::nullopt, kFfmpeg, one_second_run(), [&reports](const SpanReport& report) { reports.push_back(report); }, {},
      Span{0.0, 1.0}, false);
  ASSERT_TRUE(result) << outcome(result);
  ASSERT_FALSE(reports.empty());
  for (const auto& report : reports) EXPECT_EQ(report, (SpanReport{std::nullopt, false}));
}

// Whether a thread of this process carries the name.
bool thread_named(const std::string& name) {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

TEST(RunFfmpegInSpan, RecordsStillQueuedAtTheEndAreDropped) {
  int calls = 0;
  const auto result = run_ffmpeg_in_span(
      1.0, kFfmpeg, one_second_run(),
      [&calls](const SpanReport&) {
        // The first report holds the caller until the run's thread has ended; the records
        // ffmpeg wrote meanwhile are still queued then.
        if (++calls == 1) {
          EXPECT_TRUE(testing::fixtures::eventually([] { return !thread_named("nuvex-ffmpeg"); }, 60s));
        }
      },
      {}, Span{0.0, 1.0}, false);
  ASSERT_TRUE(result) << outcome(result);
  EXPECT_EQ(calls, 1);
}

TEST(RunFfmpegInSpan, ACancelIsTheRunsResult) {
  std::stop_source cancel;
  int calls = 0;
  const auto result = run_ffmpeg_in_span(
      std::nullopt, kFfmpeg,
      with_base_args({"-stats_period", "0.1", "-re", "-f", "lavfi", "-i", "testsrc2=duration=600", "-f", "null", "-"}),
      [&](const SpanReport&) {
        ++calls;
        cancel.request_stop();
      },
      cancel.get_token(), Span{0.0, 1.0}, false);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<errors::VideoError::Cancelled>()) << outcome(result);
  EXPECT_GE(calls, 1);
}

TEST(NativeVorbis, ARealEncodeWithThePatchedListSucceeds) {
  const auto fixtures = testing::media_fixtures::media_fixtures();
  ASSERT_TRUE(fixtures) << fixtures.error();
  auto dir = testing::fixtures::TempDir::create("native-vorbis");
  ASSERT_TRUE(dir) << dir.error();
  const auto out = *dir / "out.ogg";
  auto args = with_base_args({"-i", fixtures->audio_aac.string(), "-vn", "-c:a", "libvorbis", "-q:a", "5", out.string()});
  convert::use_native_vorbis(args);
  const auto result = ffmpeg::run_ffmpeg({4.0, kFfmpeg, args, {}, nullptr, progress::YtdlpStage::Converting});
  ASSERT_TRUE(result) << outcome(result);
  EXPECT_GT(std::filesystem::file_size(out), 0u);
}

}  // namespace
}  // namespace nuvex::video::media
