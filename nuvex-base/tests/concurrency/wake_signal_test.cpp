/*
 * Checks a signal that stores at most one permit: signals sent with nobody waiting merge into one,
 * and a successful wait uses it up. Timed waits run on a hand-moved clock, advanced or signalled
 * once the waiter has blocked.
 */
#include <gtest/gtest.h>

#include <thread>

#include "nuvex-base/concurrency/wake_signal.hpp"

namespace nuvex::concurrency {
namespace {

TEST(WakeSignal, SignalsBeforeAWaitLeaveOnePermit) {
  ManualClock clock;
  WakeSignal signal;
  signal.signal();
  signal.signal();
  signal.signal();
  EXPECT_TRUE(signal.wait_until(clock, clock.now() + std::chrono::seconds(1), {}));
  // The three signals left one permit: the second wait runs into its deadline.
  bool woken = true;
  // Starts from true, so the false checked below must come from the wait itself.
  std::jthread waiter([&] { woken = signal.wait_until(clock, clock.now() + std::chrono::seconds(1), {}); });
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::seconds(1));
  waiter.join();
  EXPECT_FALSE(woken);
  EXPECT_FALSE(signal.pending());
}

TEST(WakeSignal, ASignalWakesOneWaiterAndStopEndsAWait) {
  ManualClock clock;
  WakeSignal signal;
  bool woken = false;
  std::jthread waiter([&] { woken = signal.wait_until(clock, clock.now() + std::chrono::hours(1), {}); });
  ASSERT_TRUE(clock.wait_blocked(1));
  signal.signal();
  waiter.join();
  EXPECT_TRUE(woken);
  EXPECT_FALSE(signal.pending());  // the waiter took the permit

  std::stop_source stop;
  bool stopped_woken = true;
  std::jthread stopped([&] { stopped_woken = signal.wait(stop.get_token()); });
  // The stop may come before or during the wait; either way the wait returns false.
  stop.request_stop();
  stopped.join();
  EXPECT_FALSE(stopped_woken);
}

}  // namespace
}  // namespace nuvex::concurrency
