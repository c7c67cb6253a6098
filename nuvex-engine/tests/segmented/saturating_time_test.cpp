/*
 * Checks that time conversions and additions stop at the ends of the clock's range, and that
 * negative amounts count as zero.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "nuvex-engine/segmented/detail/saturating_time.hpp"

namespace nuvex::engine::segmented::detail {
namespace {

using namespace std::chrono_literals;
using Duration = concurrency::Clock::duration;
using TimePoint = concurrency::Clock::time_point;

TEST(SaturatingTime, DurationsClampInsteadOfOverflowing) {
  EXPECT_EQ(saturating_duration(std::chrono::milliseconds::max()), Duration::max());
  EXPECT_EQ(saturating_duration(std::chrono::seconds::max()), Duration::max());
  EXPECT_EQ(saturating_duration(-5s), Duration::zero());
  EXPECT_EQ(saturating_duration(120s), Duration(120s));
  // A hundred years still fits and must come through exactly, so the clamp does not cut in too
  // early.
  EXPECT_EQ(saturating_duration(std::chrono::hours(24 * 365 * 100)), Duration(std::chrono::hours(24 * 365 * 100)));
}

TEST(SaturatingTime, InstantsStayAtTheEndInsteadOfWrapping) {
  const TimePoint t{std::chrono::hours(1)};
  EXPECT_EQ(saturating_add(t, 5s), t + 5s);
  EXPECT_EQ(saturating_add(t, Duration::max()), TimePoint::max());
  // The sum would land 1 s past the last instant.
  EXPECT_EQ(saturating_add(TimePoint::max() - 1s, 2s), TimePoint::max());
  // A negative amount leaves the instant where it was, not 5 s earlier.
  EXPECT_EQ(saturating_add(t, -5s), t);
}

}  // namespace
}  // namespace nuvex::engine::segmented::detail
