/*
 * Covers two parts of an ffmpeg run without starting a process: turning a progress state into the
 * record sent to listeners, and keeping the end of standard error for the failure message. The
 * first is table driven, the second feeds lines to ErrorTail by hand.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "nuvex-video/ffmpeg/run_ffmpeg.hpp"
#include "nuvex-video/ffmpeg/stderr_tail.hpp"

namespace nuvex::video::ffmpeg {
namespace {

using progress::FfmpegProgress;
using progress::YtdlpStage;

struct RecordCase {
  const char* name;
  FfmpegProgress state;
  std::optional<double> duration;
  const char* status;
  std::optional<double> percent;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class ProgressRecord : public ::testing::TestWithParam<RecordCase> {};

// The whole record is compared, so a field not set here must keep its default value.
TEST_P(ProgressRecord, CarriesStatusPercentAndKind) {
  const auto& c = GetParam();
  const auto record = ffmpeg_progress_record(c.state, c.duration, YtdlpStage::ExtractingAudio);
  progress::YtdlpProgress expected;
  expected.stage = YtdlpStage::ExtractingAudio;
  expected.status = c.status;
  expected.percent = c.percent;
  expected.postprocessor = "ffmpeg";
  EXPECT_EQ(record, expected);
}

// The percent is position over duration: 30 of 120 seconds gives 25, and 130 of 120 is capped at
// 100. A missing, zero or negative duration gives no percent while running, but a finished state
// reports 100 whatever the position or duration.
const RecordCase kRecords[] = {
    {"share_of_the_duration", {1000, 2.0, 30.0, false}, 120.0, "processing", 25.0},
    {"past_the_duration_held_at_100", {std::nullopt, std::nullopt, 130.0, false}, 120.0, "processing", 100.0},
    {"no_duration", {std::nullopt, std::nullopt, 30.0, false}, std::nullopt, "processing", std::nullopt},
    {"zero_duration", {std::nullopt, std::nullopt, 30.0, false}, 0.0, "processing", std::nullopt},
    {"negative_duration", {std::nullopt, std::nullopt, 30.0, false}, -5.0, "processing", std::nullopt},
    {"finished_without_duration", {std::nullopt, std::nullopt, 30.0, true}, std::nullopt, "finished", 100.0},
    {"finished_early", {std::nullopt, std::nullopt, 10.0, true}, 120.0, "finished", 100.0},
};

INSTANTIATE_TEST_SUITE_P(Records, ProgressRecord, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorTail, KeepsTheLastTwentyLinesThatHoldText) {
  ErrorTail tail;
  for (int i = 1; i <= 25; ++i) {
    tail.add_line("line " + std::to_string(i));
    tail.add_line(i % 2 == 0 ? "" : " \t\r");  // blank ones never enter
  }
  tail.add_line("\xe3\x80\x80");  // U+3000, Unicode white space only
  tail.add_line("  indented, kept as it is\r");
  std::string expected;
  for (int i = 7; i <= 25; ++i) expected += "line " + std::to_string(i) + "\n";
  expected += "  indented, kept as it is";
  EXPECT_EQ(tail.text(), expected);
}

// Each invalid byte gets its own U+FFFD, so two bad bytes become two replacement characters.
TEST(ErrorTail, InvalidBytesReadAsReplacementCharacters) {
  ErrorTail tail;
  tail.add_line("Could not open \xff\xfe.mp4");
  EXPECT_EQ(tail.text(), "Could not open \xef\xbf\xbd\xef\xbf\xbd.mp4");
  EXPECT_EQ(ErrorTail().text(), "");
}

}  // namespace
}  // namespace nuvex::video::ffmpeg
