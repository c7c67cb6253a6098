/*
 * Feeds single lines of ffmpeg's progress report to the parser and checks the state they leave and
 * whether they close a block. The parser changes a state that the caller keeps, so values last
 * from line to line until a new one replaces them. A last test checks the names given to two-pass
 * log files.
 */
#include "nuvex-video/progress/ffmpeg_progress.hpp"
#include "nuvex-video/progress/two_pass_log.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>

namespace nuvex::video::progress {
namespace {

// What a run had read before the line: every field known, so a line that changes nothing shows.
const FfmpegProgress kEarlier{7, 3.0, 9.0, false};

// `after` is the whole expected state, including the fields the line must leave alone.
struct LineCase {
  const char* name;
  const char* line;
  FfmpegProgress after;
  bool closes_block = false;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ProgressLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProgressLine, FoldsIntoTheEarlierState) {
  const auto& c = GetParam();
  FfmpegProgress state = kEarlier;
  EXPECT_EQ(parse_ffmpeg_progress_line(state, c.line), c.closes_block);
  EXPECT_EQ(state.total_size, c.after.total_size);
  EXPECT_EQ(state.speed, c.after.speed);
  EXPECT_DOUBLE_EQ(state.out_time, c.after.out_time);
  EXPECT_EQ(state.finished, c.after.finished);
}

// Microseconds are divided by a million, even under the key out_time_ms: 15000000 gives 15 s. A
// clock adds up its parts, so 00:01:02.5 is 60 + 2.5 = 62.5, and in -00:00:05 the minus touches
// only the zero hours, leaving 5. 9223372036854775808 is one more than a signed 64-bit number
// holds and is ignored. N/A clears the speed but keeps an earlier time or size. Any progress value
// closes the block; only "end" sets finished. The key is not trimmed after the split, so
// "out_time_us " matches nothing.
const LineCase kLines[] = {
    {"out_time_us", "out_time_us=15000000", {7, 3.0, 15.0, false}},
    {"out_time_ms_is_micro_seconds_too", "out_time_ms=15000000", {7, 3.0, 15.0, false}},
    {"out_time_clock", "out_time=00:00:15.000000", {7, 3.0, 15.0, false}},
    {"out_time_clock_with_minutes", "out_time=00:01:02.500000", {7, 3.0, 62.5, false}},
    {"out_time_seconds_only", "out_time=75.25", {7, 3.0, 75.25, false}},
    {"out_time_sign_belongs_to_its_part", "out_time=-00:00:05", {7, 3.0, 5.0, false}},
    {"out_time_not_available", "out_time=N/A", kEarlier},
    {"out_time_us_not_available", "out_time_us=N/A", kEarlier},
    {"out_time_us_negative", "out_time_us=-5", kEarlier},
    {"out_time_us_beyond_64_bits", "out_time_us=9223372036854775808", kEarlier},
    {"speed", "speed=2x", {7, 2.0, 9.0, false}},
    {"speed_with_two_x", "speed=1.5xx", {7, 1.5, 9.0, false}},
    {"speed_in_exponent_form", "speed=1.52e+03x", {7, 1520.0, 9.0, false}},
    {"speed_not_available_clears_it", "speed=N/A", {7, std::nullopt, 9.0, false}},
    {"total_size", "total_size=1048576", {1048576, 3.0, 9.0, false}},
    {"total_size_not_available", "total_size=N/A", kEarlier},
    {"total_size_negative", "total_size=-1", kEarlier},
    {"progress_continue", "progress=continue", kEarlier, true},
    {"progress_end", "progress=end", {7, 3.0, 9.0, true}, true},
    {"progress_other_value", "progress=maybe", kEarlier, true},
    {"spaces_around_the_line", "  \tout_time_us=5000000 \r\n", {7, 3.0, 5.0, false}},
    {"spaces_around_the_equals_sign", "out_time_us = 5", kEarlier},
    {"value_trimmed", "total_size=  12  ", {12, 3.0, 9.0, false}},
    {"no_equals_sign", "frame 12", kEarlier},
    {"other_key", "frame=12", kEarlier},
    {"upper_case_key", "PROGRESS=end", kEarlier},
};

INSTANTIATE_TEST_SUITE_P(Lines, ProgressLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// One whole block as ffmpeg writes it: only its closing line reports a block.
TEST(ProgressBlock, OnlyTheClosingLineReportsIt) {
  // Starts from an empty state, unlike the table, so the final comparison shows what the five
  // lines alone supplied. The frame line leaves no trace in it.
  FfmpegProgress state;
  int closed = 0;
  for (const char* line : {"frame=375", "out_time_us=15000000", "total_size=1048576", "speed=1.5x", "progress=continue"}) {
    closed += parse_ffmpeg_progress_line(state, line) ? 1 : 0;
  }
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(state, (FfmpegProgress{1048576, 1.5, 15.0, false}));
}

// The first two names of a process (this test is the only one here that asks for names).
TEST(TwoPassLogPrefix, CountsFromZeroInTheGivenFolder) {
  const std::string pid = std::to_string(::getpid());
  // The same folder is asked for twice: the count at the end keeps names apart within a process,
  // the pid keeps them apart between processes.
  EXPECT_EQ(two_pass_log_prefix("/run/private"), std::filesystem::path("/run/private/nuvex-pass-" + pid + "-0"));
  EXPECT_EQ(two_pass_log_prefix("/run/private"), std::filesystem::path("/run/private/nuvex-pass-" + pid + "-1"));
}

}  // namespace
}  // namespace nuvex::video::progress
