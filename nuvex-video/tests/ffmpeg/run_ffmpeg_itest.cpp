#include "nuvex-video/ffmpeg/run_ffmpeg.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "nuvex-video/ffmpeg/base_args.hpp"
#include "testing/fake_tools/fake_ffmpeg.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::ffmpeg {
namespace {

using namespace std::chrono_literals;
using errors::VideoError;
using progress::YtdlpProgress;
using progress::YtdlpStage;
using testing::fixtures::TempDir;

const std::filesystem::path kFfmpeg = "/usr/bin/ffmpeg";

std::vector<std::string> with_base_args(std::vector<std::string> args) {
  std::vector<std::string> all(FFMPEG_BASE_ARGS.begin(), FFMPEG_BASE_ARGS.end());
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// A run with a progress channel; the records it sent.
struct Recorded {
  std::expected<void, VideoError> result;
  std::vector<YtdlpProgress> records;
};

Recorded run_recorded(FfmpegRun run) {
  auto [sender, receiver] = concurrency::make_channel<YtdlpProgress>();
  run.progress = &sender;
  Recorded recorded{run_ffmpeg(run), {}};
  while (auto record = receiver.try_recv()) recorded.records.push_back(std::move(*record));
  return recorded;
}

std::string outcome(const std::expected<void, VideoError>& result) { return result ? "ok" : result.error().message(); }

TEST(RunFfmpeg, ReportsEachProgressBlockOfARealRun) {
  // In real time, with a block every 0.2 s, so the run reports while it goes.
  const auto recorded = run_recorded({3.0, kFfmpeg,
                                      with_base_args({"-stats_period", "0.2", "-re", "-f", "lavfi", "-i",
                                                      "testsrc2=size=160x120:rate=10:duration=3", "-f", "null", "-"}),
                                      {}, nullptr, YtdlpStage::Merging});
  ASSERT_TRUE(recorded.result) << outcome(recorded.result);
  // At least one block while it runs (one every 0.2 s of a 3 s run) and the final one.
  ASSERT_GE(recorded.records.size(), 2u);
  double last_percent = 0;
  for (std::size_t i = 0; i + 1 < recorded.records.size(); ++i) {
    const auto& record = recorded.records[i];
    EXPECT_EQ(record.postprocessor, "ffmpeg");
    EXPECT_EQ(record.stage, YtdlpStage::Merging);
    EXPECT_EQ(record.status, "processing");
    ASSERT_TRUE(record.percent);
    EXPECT_GE(*record.percent, last_percent);
    EXPECT_LE(*record.percent, 100.0);
    last_percent = *record.percent;
  }
  EXPECT_EQ(recorded.records.back().status, "finished");
  EXPECT_EQ(recorded.records.back().percent, 100.0);
}

TEST(RunFfmpeg, WithoutProgressArgumentsTheExitCodeDecides) {
  const std::vector<std::string> quiet{"-hide_banner", "-nostdin", "-loglevel", "error"};
  auto good = quiet;
  good.insert(good.end(), {"-f", "lavfi", "-i", "testsrc2=duration=1", "-f", "null", "-"});
  auto recorded = run_recorded({1.0, kFfmpeg, good, {}, nullptr, YtdlpStage::Converting});
  EXPECT_EQ(outcome(recorded.result), "ok");
  EXPECT_TRUE(recorded.records.empty());

  auto bad = quiet;
  bad.insert(bad.end(), {"-i", "/nonexistent/input.mp4", "-f", "null", "-"});
  recorded = run_recorded({1.0, kFfmpeg, bad, {}, nullptr, YtdlpStage::Converting});
  ASSERT_FALSE(recorded.result);
  const auto* failed = recorded.result.error().get_if<VideoError::ToolFailed>();
  ASSERT_NE(failed, nullptr) << outcome(recorded.result);
  EXPECT_EQ(failed->tool, tools::ToolKind::ffmpeg);
  EXPECT_EQ(failed->code, 1);
  EXPECT_EQ(failed->message, "/nonexistent/input.mp4: No such file or directory");
  EXPECT_TRUE(recorded.records.empty());
}

// The percents a run of the gated fake reports for a duration: one record before the gate opens,
// three after it.
struct GatedCase {
  const char* name;
  std::optional<double> duration;
  std::vector<std::optional<double>> percents;
};

void PrintTo(const GatedCase& c, std::ostream* os) { *os << c.name; }

class GatedRun : public ::testing::TestWithParam<GatedCase> {};

TEST_P(GatedRun, ReportsPercentsOnlyForAPositiveDuration) {
  auto folder = TempDir::create("ffmpeg-gate");
  ASSERT_TRUE(folder) << folder.error();
  auto fake = testing::fake_tools::install_fake_ffmpeg("progress-gate", folder->path());
  ASSERT_TRUE(fake) << fake.error();
  const auto gate = *folder / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  auto [sender, receiver] = concurrency::make_channel<YtdlpProgress>();
  const FfmpegRun run{GetParam().duration, *fake, {gate.string()}, {}, &sender, YtdlpStage::Converting};
  auto result = std::async(std::launch::async, [&run] { return run_ffmpeg(run); });
  std::vector<YtdlpProgress> records;
  auto first = receiver.recv_for(concurrency::steady_clock(), 60s);
  ASSERT_TRUE(first.has_value()) << "no progress record";
  records.push_back(*first);
  std::ofstream(gate) << "go\n";  // waits for the fake to open its end
  EXPECT_EQ(outcome(result.get()), "ok");
  while (auto record = receiver.try_recv()) records.push_back(std::move(*record));

  std::vector<std::optional<double>> percents;
  for (const auto& record : records) percents.push_back(record.percent);
  EXPECT_EQ(percents, GetParam().percents);
  ASSERT_EQ(records.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(records[i].status, "processing");
  EXPECT_EQ(records[3].status, "finished");
}

const GatedCase kGated[] = {
    {"no_duration", std::nullopt, {std::nullopt, std::nullopt, std::nullopt, 100.0}},
    {"zero_duration", 0.0, {std::nullopt, std::nullopt, std::nullopt, 100.0}},
    {"negative_duration", -3.0, {std::nullopt, std::nullopt, std::nullopt, 100.0}},
    {"one_second", 1.0, {25.0, 50.0, 75.0, 100.0}},
    {"half_a_second_held_at_100", 0.5, {50.0, 100.0, 100.0, 100.0}},
};

INSTANTIATE_TEST_SUITE_P(Durations, GatedRun, ::testing::ValuesIn(kGated),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunFfmpeg, FailureMessageIsTheTailOfStandardError) {
  auto folder = TempDir::create("ffmpeg-tail");
  ASSERT_TRUE(folder) << folder.error();
  auto fake = testing::fake_tools::install_fake_ffmpeg("error-lines", folder->path());
  ASSERT_TRUE(fake) << fake.error();
  // The last 20 of the 40 lines that hold text; CR LF endings lose both, invalid bytes read as U+FFFD.
  std::string expected;
  for (int i = 26; i <= 49; ++i) {
    if (i % 5 == 0) continue;
    if (!expected.empty()) expected += "\n";
    if (i == 47)
      expected += "error line 47 \xef\xbf\xbd name";
    else if (i == 49)
      expected += "error line 49 \xef\xbf\xbd( tag";
    else
      expected += "error line " + std::to_string(i);
  }
  // No progress channel: the result is the same.
  const auto result = run_ffmpeg({std::nullopt, *fake, {"1"}, {}, nullptr, YtdlpStage::Converting});
  ASSERT_FALSE(result);
  const auto* failed = result.error().get_if<VideoError::ToolFailed>();
  ASSERT_NE(failed, nullptr) << outcome(result);
  EXPECT_EQ(failed->code, 1);
  EXPECT_EQ(failed->message, expected);
}

// The flood begins with a line that is not UTF-8: reading goes on past it to both pipes' ends.
TEST(RunFfmpeg, AFloodOnBothPipesIsReadToItsEnd) {
  auto folder = TempDir::create("ffmpeg-flood");
  ASSERT_TRUE(folder) << folder.error();
  auto fake = testing::fake_tools::install_fake_ffmpeg("error-flood", folder->path());
  ASSERT_TRUE(fake) << fake.error();
  const auto recorded = run_recorded({std::nullopt, *fake, {"0"}, {}, nullptr, YtdlpStage::Converting});
  EXPECT_EQ(outcome(recorded.result), "ok");
  ASSERT_EQ(recorded.records.size(), 1u);
  EXPECT_EQ(recorded.records[0].status, "finished");

  const auto failed = run_ffmpeg({std::nullopt, *fake, {"1"}, {}, nullptr, YtdlpStage::Converting});
  ASSERT_FALSE(failed);
  const auto* tool_failed = failed.error().get_if<VideoError::ToolFailed>();
  ASSERT_NE(tool_failed, nullptr) << outcome(failed);
  std::string tail;
  for (int i = 0; i < 20; ++i) tail += std::string(i == 0 ? "" : "\n") + "error flood: one line of ffmpeg error text that fills the pipe.";
  EXPECT_EQ(tool_failed->message, tail);
}

// A path's bytes reach ffmpeg unchanged, also when they are not UTF-8.
TEST(RunFfmpeg, ArgumentsAreBytes) {
  auto folder = TempDir::create("ffmpeg-bytes");
  ASSERT_TRUE(folder) << folder.error();
  const auto out = *folder / "caf\xe9 \xff.nut";
  const auto result = run_ffmpeg({1.0, kFfmpeg,
                                  with_base_args({"-f", "lavfi", "-i", "testsrc2=size=64x64:duration=0.2", out.native()}),
                                  {}, nullptr, YtdlpStage::Converting});
  ASSERT_TRUE(result) << outcome(result);
  EXPECT_GT(std::filesystem::file_size(out), 0u);
}

TEST(RunFfmpeg, AMissingProgramIsAnIoError) {
  const auto result = run_ffmpeg({std::nullopt, "/nonexistent/bin/ffmpeg", {"-version"}, {}, nullptr, YtdlpStage::Converting});
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::Io>()) << outcome(result);
  EXPECT_EQ(outcome(result), "I/O error: No such file or directory");
}

// Whether the process group has no member left, zombies included. The helper the fake started
// is killed with the group but reaped by the system's init, a moment later: waited for, bounded.
bool group_gone(pid_t group) {
  return testing::fixtures::eventually([group] { return ::kill(-group, 0) == -1 && errno == ESRCH; }, 30s);
}

// A fake that hangs after its first progress block, run on a thread of its own; the test acts
// once that block has come.
class HangingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = TempDir::create("ffmpeg-hang");
    ASSERT_TRUE(dir) << dir.error();
    folder_.emplace(std::move(*dir));
    auto fake = testing::fake_tools::install_fake_ffmpeg("hang-after-progress", folder_->path());
    ASSERT_TRUE(fake) << fake.error();
    fake_ = *fake;
  }

  // Starts the run and waits for its first record; the tool's process id.
  pid_t start(std::stop_token cancel) {
    auto [sender, receiver] = concurrency::make_channel<YtdlpProgress>();
    sender_.emplace(std::move(sender));
    receiver_.emplace(std::move(receiver));
    const FfmpegRun run{std::nullopt, fake_, {(folder_->path() / "pid").string()}, std::move(cancel), &*sender_,
                        YtdlpStage::Converting};
    result_ = std::async(std::launch::async, [run] { return run_ffmpeg(run); });
    auto first = receiver_->recv_for(concurrency::steady_clock(), 60s);
    EXPECT_TRUE(first.has_value()) << "no progress record";
    std::ifstream in(folder_->path() / "pid");
    pid_t pid = -1;
    in >> pid;
    EXPECT_GT(pid, 0);
    return pid;
  }

  std::optional<TempDir> folder_;
  std::filesystem::path fake_;
  std::optional<concurrency::Sender<YtdlpProgress>> sender_;
  std::optional<concurrency::Receiver<YtdlpProgress>> receiver_;
  std::future<std::expected<void, VideoError>> result_;
};

TEST_F(HangingRun, CancelKillsTheGroupAndReapsTheTool) {
  std::stop_source cancel;
  const pid_t pid = start(cancel.get_token());
  ASSERT_GT(pid, 0);
  cancel.request_stop();
  const auto result = result_.get();
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::Cancelled>()) << outcome(result);
  // The group (the tool and the helper it started) is gone, and the tool was reaped.
  EXPECT_TRUE(group_gone(pid));
  errno = 0;
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(HangingRun, ADeathBySignalIsAFailureWithItsShellCode) {
  const pid_t pid = start({});
  ASSERT_GT(pid, 0);
  // The helper it started keeps both pipes open: the run sees the exit all the same.
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  const auto result = result_.get();
  ASSERT_FALSE(result);
  const auto* failed = result.error().get_if<VideoError::ToolFailed>();
  ASSERT_NE(failed, nullptr) << outcome(result);
  EXPECT_EQ(failed->code, 137);
  EXPECT_TRUE(group_gone(pid));
}

TEST(RunFfmpeg, CancelBeforeAnyOutputGivesCancelled) {
  std::stop_source cancel;
  cancel.request_stop();
  const auto result = run_ffmpeg({std::nullopt, kFfmpeg,
                                  with_base_args({"-re", "-f", "lavfi", "-i", "testsrc2=duration=600", "-f", "null", "-"}),
                                  cancel.get_token(), nullptr, YtdlpStage::Converting});
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<VideoError::Cancelled>()) << outcome(result);
}

}  // namespace
}  // namespace nuvex::video::ffmpeg
