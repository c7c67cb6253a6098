/*
 * Checks sleeping, ticking and notification, with the timed waits mostly on a clock that the test
 * moves by hand. A test starts a thread, calls wait_blocked until that thread sits in its wait,
 * and then advances the clock or requests the stop. Results written by the thread are read after
 * join().
 */
#include <gtest/gtest.h>

#include <thread>

#include "nuvex-base/concurrency/notify.hpp"
#include "nuvex-base/concurrency/sleep.hpp"

namespace nuvex::concurrency {
namespace {

using std::chrono::milliseconds;

TEST(Sleep, EndsAtTheDeadlineOrOnStop) {
  ManualClock clock;
  const auto start = clock.now();
  bool slept = false;
  std::jthread sleeper([&] { slept = sleep_for(clock, std::chrono::seconds(3), {}); });
  ASSERT_TRUE(clock.wait_blocked(1));
  // Two of the three seconds leave the sleeper blocked; the last one ends the sleep with true.
  clock.advance(std::chrono::seconds(2));
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::seconds(1));
  sleeper.join();
  EXPECT_TRUE(slept);
  EXPECT_EQ(clock.now() - start, std::chrono::seconds(3));

  std::stop_source stop;
  std::jthread stopped([&] { slept = sleep_for(clock, std::chrono::hours(1), stop.get_token()); });
  ASSERT_TRUE(clock.wait_blocked(1));
  stop.request_stop();
  stopped.join();
  EXPECT_FALSE(slept);
  // The stop was requested earlier, so an hour on the real clock ends at once with false.
  EXPECT_FALSE(sleep_for(steady_clock(), std::chrono::hours(1), stop.get_token()));
}

TEST(Interval, TicksOnTheGridAndSkipsMissedTicks) {
  ManualClock clock;
  const auto t0 = clock.now();
  Interval interval(clock, milliseconds(250));
  ASSERT_TRUE(interval.tick({}));  // the first is due at once
  EXPECT_EQ(interval.next(), t0 + milliseconds(250));

  std::atomic<int> ticks{0};
  std::stop_source stop;
  std::jthread ticker([&] {
    while (interval.tick(stop.get_token())) ++ticks;
  });
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(clock.wait_blocked(1));
    clock.advance(milliseconds(250));
    // The ticker blocks again only after ++ticks, so this wait has to come before the count is
    // read.
    ASSERT_TRUE(clock.wait_blocked(1));
    EXPECT_EQ(ticks.load(), i);
  }
  // Late by more than two periods: one tick, then back on the grid.
  clock.advance(milliseconds(700));
  // Three ticks brought the clock to 750 ms and 700 more make 1450. The tick due at 1000 is given
  // late, 1250 is skipped, and the next falls on 1500.
  ASSERT_TRUE(clock.wait_blocked(1));
  EXPECT_EQ(ticks.load(), 4);
  stop.request_stop();
  ticker.join();
  EXPECT_EQ(interval.next(), t0 + milliseconds(1500));
}

TEST(Notify, TicketTakenBeforeTheNotificationIsNeverMissed) {
  Notify notify;
  auto ticket = notify.ticket();
  notify.notify_all();
  EXPECT_TRUE(notify.wait(ticket, {}));

  ManualClock clock;
  ticket = notify.ticket();
  bool woke = true;
  std::jthread timed([&] { woke = notify.wait_until(ticket, clock, clock.now() + milliseconds(10), {}); });
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(milliseconds(10));
  timed.join();
  EXPECT_FALSE(woke);

  ticket = notify.ticket();
  woke = false;
  // The notification may come before this thread reaches its wait; the ticket taken earlier still
  // makes it count.
  std::jthread waiter([&] { woke = notify.wait(ticket, {}); });
  notify.notify_all();
  waiter.join();
  EXPECT_TRUE(woke);
}

}  // namespace
}  // namespace nuvex::concurrency
