/*
 * Draws waits from RetryBackoff and compares them with bands worked out by hand. One test uses the
 * default source of draws over many runs; the others pass a fixed draw to pin the band edges and
 * the cap. A backoff counts its own waits, so a sequence that must start at the first band needs a
 * new object.
 */
#include "nuvex-engine/core/job/retry_backoff.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace nuvex::engine::core {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// Bounds [low, high) of the n-th wait (n from 0).
std::pair<nanoseconds, nanoseconds> bounds(int n) {
  static const milliseconds table[][2] = {{milliseconds(250), milliseconds(500)},
                                          {milliseconds(500), seconds(1)},
                                          {seconds(1), seconds(2)},
                                          {seconds(2), seconds(4)},
                                          {seconds(4), seconds(8)},
                                          {seconds(8), seconds(16)}};
  if (n < 6) return {table[n][0], table[n][1]};
  // Doubling would make the seventh band 16 s to 32 s; the cap of 30 s turns it into 15 s to 30 s
  // from n = 6 on.
  return {seconds(15), seconds(30)};
}

TEST(RetryBackoff, WaitsStayInTheirHalfOpenBandsOverManyDraws) {
  for (int loop = 0; loop < 250; ++loop) {
    RetryBackoff backoff;
    for (int n = 0; n < 40; ++n) {
      const auto wait = backoff.next_delay();
      const auto [low, high] = bounds(n);
      ASSERT_GE(wait, low) << "wait " << n;
      ASSERT_LT(wait, high) << "wait " << n;
    }
    EXPECT_EQ(backoff.attempt(), 40u);
  }
}

TEST(RetryBackoff, ExtremeDrawsReachTheBandEdges) {
  double u = 0.0;
  RetryBackoff low([&] { return u; });
  EXPECT_EQ(low.next_delay(), milliseconds(250));
  EXPECT_EQ(low.next_delay(), milliseconds(500));

  u = 0.9999999999999999;  // the largest double below 1
  RetryBackoff high([&] { return u; });
  EXPECT_LT(high.next_delay(), milliseconds(500));
  // This is the second wait of `high`, so its band is 500 ms to 1 s.
  EXPECT_GT(high.next_delay(), milliseconds(999));

  // A source that misbehaves still gives a wait inside the band.
  u = 1.0;
  RetryBackoff over([&] { return u; });
  EXPECT_LT(over.next_delay(), milliseconds(500));
}

TEST(RetryBackoff, CapHoldsFromTheSeventhWaitOnAndAttemptsSaturate) {
  RetryBackoff backoff([] { return 0.5; });
  nanoseconds last{};
  for (int n = 0; n < 100'000; ++n) last = backoff.next_delay();
  // The capped band starts at 15 s and is 15 s wide, so a draw of 0.5 gives 15 + 7.5 = 22.5 s.
  EXPECT_EQ(last, milliseconds(22'500));
  EXPECT_EQ(backoff.attempt(), 100'000u);
}

}  // namespace
}  // namespace nuvex::engine::core
