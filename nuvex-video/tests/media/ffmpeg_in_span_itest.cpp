/*
 * Runs ffmpeg through run_ffmpeg_in_span and checks the reports it hands to the callback and the
 * result it returns. The gated tests use a fake that stops at a FIFO until the first report opens
 * it, which fixes what has happened by the time of that report. The others use fakes with a set
 * exit code or output size, or the real ffmpeg for a cancel and for a Vorbis encode.
 */
#include "nuvex-video/media/ffmpeg_in_span.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nuvex-video/ffmpeg/base_args.hpp"
#include "nuvex-video/ffmpeg/run_ffmpeg.hpp"
#include "nuvex-video/media/convert/native_vorbis.hpp"
#include "testing/fake_tools/fake_ffmpeg.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/media_fixtures/media_fixtures.hpp"

namespace nuvex::video::media {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kFfmpeg = "/usr/bin/ffmpeg";

// The shared base arguments go first, so the caller's list, with its inputs and output, follows
// them unchanged.
std::vector<std::string> with_base_args(std::vector<std::string> args) {
  std::vector<std::string> all(ffmpeg::FFMPEG_BASE_ARGS.begin(), ffmpeg::FFMPEG_BASE_ARGS.end());
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// Gives the assertions a readable text for either result, since error() may only be called on a
// failed one.
std::string outcome(const std::expected<void, errors::VideoError>& result) {
  return result ? "ok" : result.error().message();
}

// The gated fake: one record (0.25 s of 1 s done) before the FIFO gate opens, three after it.
class GatedSpan : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on the
  // fake and the FIFO being there.
  void SetUp() override {
    auto dir = testing::fixtures::TempDir::create("span-gate");
    ASSERT_TRUE(dir) << dir.error();
    folder_.emplace(std::move(*dir));
    auto fake = testing::fake_tools::install_fake_ffmpeg("progress-gate", folder_->path());
    ASSERT_TRUE(fake) << fake.error();
    fake_ = *fake;
    gate_ = *folder_ / "gate";
    ASSERT_EQ(::mkfifo(gate_.c_str(), 0600), 0);
  }

  std::vector<std::string> args() const { return {gate_.string()}; }
  void open_gate() const { std::ofstream(gate_) << "go\n"; }  // waits for the fake to open its end

  // Optional because the folder comes from a call that can fail, so it can only be filled in
  // SetUp.
  std::optional<testing::fixtures::TempDir> folder_;
  std::filesystem::path fake_;
  std::filesystem::path gate_;
};

TEST_F(GatedSpan, ReportsFractionsInsideTheSpanWithTheRetryingFlag) {
  std::vector<SpanReport> reports;
  const auto result = run_ffmpeg_in_span(
      1.0, fake_, args(),
      [&](const SpanReport& report) {
        reports.push_back(report);
        // Opening a FIFO for writing blocks until there is a reader, so the gate is opened for the
        // first report only. A second open could wait forever.
        if (reports.size() == 1) open_gate();
      },
      {}, Span{0.3, 1.0}, true);
  ASSERT_TRUE(result) << outcome(result);
  ASSERT_FALSE(reports.empty());
  ASSERT_TRUE(reports[0].progress);
  // The first record is a quarter of the whole, and the span from 0.3 to 1.0 is 0.7 long: 0.3 +
  // 0.175 = 0.475.
  EXPECT_DOUBLE_EQ(*reports[0].progress, 0.3 + 0.25 * 0.7);
  // Starting at the beginning of the span makes the loop check the lower bound as well as that
  // progress never goes back.
  double last = 0.3;
  for (const auto& report : reports) {
    EXPECT_TRUE(report.retrying);
    ASSERT_TRUE(report.progress);
    EXPECT_GE(*report.progress, last);
    EXPECT_LE(*report.progress, 1.0);
    last = *report.progress;
  }
}

TEST_F(GatedSpan, WithoutDurationNoReportHasAFraction) {
  std::vector<SpanReport> reports;
  const auto result = run_ffmpeg_in_span(
      std::nullopt, fake_, args(),
      [&](const SpanReport& report) {
        reports.push_back(report);
        if (reports.size() == 1) open_gate();
      },
      {}, Span{0.0, 1.0}, false);
  ASSERT_TRUE(result) << outcome(result);
  ASSERT_FALSE(reports.empty());
  // The fake is the same as in the test above, but a position without a total gives no fraction.
  // Reports still arrive, so a listener learns that the run is alive.
  for (const auto& report : reports) EXPECT_EQ(report, (SpanReport{std::nullopt, false}));
}

// Whether a thread of this process carries the name.
bool thread_named(const std::string& name) {
  std::error_code ec;
  // The error code overload keeps a failed open of the directory from throwing. A thread that ends
  // during the loop has no readable comm file any more and is passed over.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

TEST_F(GatedSpan, RecordsStillQueuedAtTheEndAreDropped) {
  int calls = 0;
  const auto result = run_ffmpeg_in_span(
      1.0, fake_, args(),
      [&](const SpanReport&) {
        // The first report lets the fake go on and holds the caller until the run's thread has
        // ended: the three records written meanwhile are still queued then.
        if (++calls == 1) {
          open_gate();
          // Linux cuts thread names in comm to 15 characters; this one has 12, so the comparison
          // for equality works.
          EXPECT_TRUE(testing::fixtures::eventually([] { return !thread_named("nuvex-ffmpeg"); }, 60s));
        }
      },
      {}, Span{0.0, 1.0}, false);
  ASSERT_TRUE(result) << outcome(result);
  // Delivering the queue after the end would make this four: the first report and the three that
  // follow the gate.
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
        // Further reports may arrive before the run stops. Asking for the stop again has no
        // effect, and the count below is therefore a minimum.
        cancel.request_stop();
      },
      cancel.get_token(), Span{0.0, 1.0}, false);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<errors::VideoError::Cancelled>()) << outcome(result);
  EXPECT_GE(calls, 1);
}

TEST(RunFfmpegInSpan, TheResultIsTheRuns) {
  auto dir = testing::fixtures::TempDir::create("span-result");
  ASSERT_TRUE(dir) << dir.error();
  auto failing = testing::fake_tools::install_fake_ffmpeg("exit-code", dir->path());
  ASSERT_TRUE(failing) << failing.error();
  // The fake takes its exit code from the argument, and both the code and its message must come
  // through in the ToolFailed error.
  const auto failed = run_ffmpeg_in_span(1.0, *failing, {"3"}, [](const SpanReport&) {}, {}, Span{0.0, 1.0}, false);
  ASSERT_FALSE(failed);
  const auto* tool_failed = failed.error().get_if<errors::VideoError::ToolFailed>();
  ASSERT_NE(tool_failed, nullptr) << outcome(failed);
  EXPECT_EQ(tool_failed->code, 3);
  EXPECT_EQ(tool_failed->message, "failing with exit code 3");

  // The stand-in of a shrink encode writes its output with the size it is given.
  auto sized = testing::fake_tools::install_fake_ffmpeg("output-size", dir->path());
  ASSERT_TRUE(sized) << sized.error();
  auto size_file = *sized;
  // += appends to the file name itself, where / would add a path component, so the size file sits
  // beside the fake.
  size_file += ".size";
  std::ofstream(size_file) << "12345\n";
  const auto out = *dir / "out.nuvextmp.mp4";
  const auto written = run_ffmpeg_in_span(1.0, *sized, {"-i", "in.mp4", out.string()}, [](const SpanReport&) {}, {},
                                          Span{0.0, 1.0}, false);
  ASSERT_TRUE(written) << outcome(written);
  EXPECT_EQ(std::filesystem::file_size(out), 12345u);
}

TEST(NativeVorbis, ARealEncodeWithThePatchedListSucceeds) {
  const auto fixtures = testing::media_fixtures::media_fixtures();
  ASSERT_TRUE(fixtures) << fixtures.error();
  auto dir = testing::fixtures::TempDir::create("native-vorbis");
  ASSERT_TRUE(dir) << dir.error();
  const auto out = *dir / "out.ogg";
  auto args = with_base_args({"-i", fixtures->audio_aac.string(), "-vn", "-c:a", "libvorbis", "-q:a", "5", out.string()});
  // The list is changed in place, so this has to come before the run. The -q:a 5 after the codec
  // name stays and now applies to ffmpeg's own vorbis encoder.
  convert::use_native_vorbis(args);
  const auto result = ffmpeg::run_ffmpeg({4.0, kFfmpeg, args, {}, nullptr, progress::YtdlpStage::Converting});
  ASSERT_TRUE(result) << outcome(result);
  EXPECT_GT(std::filesystem::file_size(out), 0u);
}

}  // namespace
}  // namespace nuvex::video::media
