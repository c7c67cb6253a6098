#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "nuvex-base/concurrency/periodic.hpp"

namespace nuvex::concurrency {
namespace {

using std::chrono::milliseconds;

// The virtual times at which a periodic body ran; the body may spend virtual time itself.
struct Runs {
  std::mutex mutex;
  std::vector<Clock::duration> at;  // since the start
  std::size_t count() {
    std::lock_guard lock(mutex);
    return at.size();
  }
  std::vector<Clock::duration> copy() {
    std::lock_guard lock(mutex);
    return at;
  }
};

// Runs `run_periodic` every 250 ms on `clock`; the body of call `i` (from 0) spends `busy(i)`.
template <typename Busy>
std::jthread start_task(ManualClock& clock, Runs& runs, Busy busy) {
  const auto t0 = clock.now();
  return std::jthread([&clock, &runs, busy, t0](std::stop_token stop) {
    run_periodic(clock, milliseconds(250), stop, [&] {
      std::size_t call = 0;
      {
        std::lock_guard lock(runs.mutex);
        call = runs.at.size();
        runs.at.push_back(clock.now() - t0);
      }
      clock.advance(busy(call));
    });
  });
}

TEST(RunPeriodic, FirstTickAtOnceThenFixedMultiplesOfThePeriod) {
  ManualClock clock;
  Runs runs;
  // Every body spends 100 ms: the next tick is still due at the next multiple, not 250 ms later.
  auto task = start_task(clock, runs, [](std::size_t) { return milliseconds(100); });
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(clock.wait_blocked(1));
    EXPECT_EQ(runs.count(), static_cast<std::size_t>(i));
    clock.advance(milliseconds(150));
  }
  ASSERT_TRUE(clock.wait_blocked(1));
  EXPECT_EQ(runs.copy(), (std::vector<Clock::duration>{milliseconds(0), milliseconds(250), milliseconds(500),
                                                       milliseconds(750)}));
}

TEST(RunPeriodic, MissedTicksFollowALongBodyBackToBack) {
  ManualClock clock;
  Runs runs;
  // The first body takes three periods; the ticks due at 250, 500 and 750 ms then run at once, one
  // after the other, and the task waits again only for the tick at 1 s.
  auto task = start_task(clock, runs, [](std::size_t call) { return call == 0 ? milliseconds(750) : milliseconds(0); });
  ASSERT_TRUE(clock.wait_blocked(1));
  EXPECT_EQ(runs.copy(), (std::vector<Clock::duration>{milliseconds(0), milliseconds(750), milliseconds(750),
                                                       milliseconds(750)}));
  clock.advance(milliseconds(250));
  ASSERT_TRUE(clock.wait_blocked(1));
  EXPECT_EQ(runs.count(), 5U);
  EXPECT_EQ(runs.copy().back(), milliseconds(1000));
}

TEST(CatchUpTicks, StoppedBeforeTheTickGivesFalse) {
  ManualClock clock;
  CatchUpTicks ticks(clock, milliseconds(250));
  ASSERT_TRUE(ticks.tick({}));
  std::stop_source stop;
  bool ticked = true;
  std::jthread waiter([&] { ticked = ticks.tick(stop.get_token()); });
  ASSERT_TRUE(clock.wait_blocked(1));
  stop.request_stop();
  waiter.join();
  EXPECT_FALSE(ticked);
  EXPECT_EQ(ticks.taken(), 1U);
}

}  // namespace
}  // namespace nuvex::concurrency
