/*
 * Tests two ways to tell several receivers something: a broadcast, which queues every event for
 * each receiver up to a capacity, and a watch, whose waiters look at the current value. In both,
 * the receiving side learns of the end once the last sender is gone. Timed waits run on a
 * ManualClock, so no test sleeps through real seconds.
 */
#include <gtest/gtest.h>

#include <thread>

#include "nuvex-base/concurrency/broadcast.hpp"
#include "nuvex-base/concurrency/watch.hpp"

namespace nuvex::concurrency {
namespace {

TEST(Broadcast, ReceiverFarBehindLearnsHowManyItLostAndGoesOn) {
  auto [tx, first] = make_broadcast<int>(512);
  // 600 events into room for 512 push out the oldest 88 (0 to 87). The receiver is told so once
  // and then goes on at 88.
  for (int i = 0; i < 600; ++i) tx.send(i);
  auto lagged = first.recv();
  ASSERT_FALSE(lagged);
  EXPECT_EQ(lagged.error().error, WaitError::lagged);
  EXPECT_EQ(lagged.error().lost, 88u);
  for (int i = 88; i < 600; ++i) ASSERT_EQ(first.recv(), i);
  tx.send(600);
  EXPECT_EQ(first.recv(), 600);
  EXPECT_EQ(first.try_recv().error().error, WaitError::empty);
}

TEST(Broadcast, SubscribersSeeOnlyLaterEventsAndCloseAfterDraining) {
  auto [tx, first] = make_broadcast<int>(4);
  tx.send(1);
  auto late = tx.subscribe();
  // send returns how many receivers the event went to.
  EXPECT_EQ(tx.send(2), 2u);
  EXPECT_EQ(late.recv(), 2);
  EXPECT_EQ(first.recv(), 1);
  { auto gone = std::move(tx); }
  // The only sender is gone, but the event still queued comes out before `closed`.
  EXPECT_EQ(first.recv(), 2);
  EXPECT_EQ(first.recv().error().error, WaitError::closed);
  EXPECT_EQ(late.recv().error().error, WaitError::closed);
}

TEST(Broadcast, ConcurrentSendersReachEveryReceiver) {
  // The room exceeds the 400 events sent, so no receiver can lag; a lag would end the summing
  // loops early.
  auto [tx, rx] = make_broadcast<int>(1024);
  auto second = tx.subscribe();
  {
    // Leaving the block joins the threads, and their copies of the sender go with them. The
    // original must be dropped as well, or the loops below would never see the end.
    std::vector<std::jthread> senders;
    for (int s = 0; s < 4; ++s) {
      senders.emplace_back([sender = tx] {
        for (int i = 0; i < 100; ++i) sender.send(1);
      });
    }
  }
  { auto gone = std::move(tx); }
  int sum_first = 0;
  int sum_second = 0;
  while (auto v = rx.recv()) sum_first += *v;
  while (auto v = second.recv()) sum_second += *v;
  EXPECT_EQ(sum_first, 400);
  EXPECT_EQ(sum_second, 400);
}

TEST(Broadcast, BlockedReceiverStopsAndTimesOut) {
  auto [tx, rx] = make_broadcast<int>(8);
  std::stop_source stop;
  // The stop may come before or after recv blocks; the outcome is the same.
  std::jthread waiter([&] { EXPECT_EQ(rx.recv(stop.get_token()).error().error, WaitError::stopped); });
  stop.request_stop();
  waiter.join();
  ManualClock clock;
  std::jthread timed([&] {
    EXPECT_EQ(rx.recv_until(clock, clock.now() + std::chrono::seconds(1)).error().error, WaitError::timed_out);
  });
  // The deadline is worked out inside the thread. Advancing before it is blocked could move the
  // deadline to two seconds, which nobody would reach.
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::seconds(1));
}

TEST(Watch, WaitersSeeChangesAndTheEnd) {
  auto [tx, rx] = make_watch<std::optional<int>>(std::nullopt);
  auto other = tx.subscribe();
  std::expected<std::optional<int>, WaitError> outcome;
  std::jthread waiter([&] { outcome = other.wait_for([](const std::optional<int>& v) { return v.has_value(); }); });
  // Sending an equal value still counts as a change for changed(), yet does not satisfy the
  // waiter's predicate.
  tx.send(std::nullopt);
  EXPECT_EQ(rx.changed().value(), std::optional<int>());
  tx.send(42);
  waiter.join();
  EXPECT_EQ(outcome.value(), std::optional<int>(42));
  EXPECT_EQ(rx.changed().value(), std::optional<int>(42));
  // Already present: returns at once.
  EXPECT_EQ(rx.wait_for([](const auto& v) { return v.has_value(); }).value(), std::optional<int>(42));

  auto [tx2, rx2] = make_watch<std::optional<int>>(std::nullopt);
  // The sender lives in the thread's function and is destroyed with it, which closes the watch
  // without a value ever being sent.
  std::jthread dropped([s = std::move(tx2)] {});
  dropped.join();
  EXPECT_EQ(rx2.wait_for([](const auto& v) { return v.has_value(); }).error(), WaitError::closed);
  EXPECT_EQ(rx2.changed().error(), WaitError::closed);
}

TEST(Watch, StopEndsAWait) {
  auto [tx, rx] = make_watch<int>(0);
  std::stop_source stop;
  // Joined at the end of the test, before `stop` and `rx`, which were declared earlier, are
  // destroyed.
  std::jthread waiter([&] { EXPECT_EQ(rx.changed(stop.get_token()).error(), WaitError::stopped); });
  stop.request_stop();
}

}  // namespace
}  // namespace nuvex::concurrency
