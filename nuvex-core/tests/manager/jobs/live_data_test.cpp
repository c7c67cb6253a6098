/*
 * Checks how two samples of per-file byte counts become speeds, with the elapsed seconds passed in
 * as a plain number.
 */
#include <gtest/gtest.h>

#include "nuvex-core/manager/jobs/live_data.hpp"

namespace nuvex::core::manager::jobs {
namespace {

TEST(PerFileSpeeds, FirstSampleGivesNone) {
  FileSpeeds speeds;
  per_file_speeds(speeds, {{"a", 100}}, {}, 1.0);
  EXPECT_TRUE(speeds.empty());
}

TEST(PerFileSpeeds, GainsOverTimeFallsAreZeroNewFilesAbsent) {
  FileSample previous;
  remember_file_bytes(previous, {{"a", 100}, {"b", 500}, {"a", 200}});
  EXPECT_EQ(previous, (FileSample{{"a", 200}, {"b", 500}}));  // a later record replaces
  FileSpeeds speeds;
  // In half a second a gains 1000 bytes, which is 2000 per second. b fell from 500 to 100, and c
  // has no earlier sample to compare with.
  per_file_speeds(speeds, {{"a", 1200}, {"b", 100}, {"c", 50}}, previous, 0.5);
  EXPECT_EQ(speeds, (FileSpeeds{{"a", 2000}, {"b", 0}}));
}

TEST(PerFileSpeeds, ZeroElapsedIsNoNumberButZeroOrMax) {
  FileSpeeds speeds;
  per_file_speeds(speeds, {{"a", 10}, {"b", 5}}, {{"a", 0}, {"b", 5}}, 0.0);
  // 10 / 0 is infinite, so the result is held at the largest integer.
  EXPECT_EQ(speeds.at("a"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(speeds.at("b"), 0U);  // 0 / 0
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
