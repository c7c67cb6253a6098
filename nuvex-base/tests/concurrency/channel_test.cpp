/*
 * Tests the queue channel, unbounded and bounded, and the oneshot that carries a single reply. The
 * main concern is what one end sees when the other is dropped, full, stopped or late. An end is
 * dropped by moving it into a variable of an inner block. A failed channel send hands the value
 * back in its error, so the caller does not lose it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"

namespace nuvex::concurrency {
namespace {

TEST(Channel, ManySendersKeepTheirOrderAndClosingDrains) {
  auto [tx, rx] = make_channel<std::pair<int, int>>();
  constexpr int kSenders = 4;
  constexpr int kEach = 500;
  {
    // The channel has no bound, so all 2000 sends finish and the threads are joined before
    // anything is received.
    std::vector<std::jthread> threads;
    for (int s = 0; s < kSenders; ++s) {
      threads.emplace_back([s, sender = tx] {
        for (int i = 0; i < kEach; ++i) ASSERT_TRUE(sender.send({s, i}));
      });
    }
  }
  { auto dropped = std::move(tx); }
  std::vector<int> next(kSenders, 0);
  int count = 0;
  // Ends on `closed`, which comes only after the queue is empty and every sender, the original
  // included, is gone.
  while (auto item = rx.recv()) {
    // `next` holds the number due from each sender. Senders may interleave freely, but each one's
    // own numbers must come in order from 0.
    EXPECT_EQ(item->second, next[item->first]++);
    ++count;
  }
  EXPECT_EQ(count, kSenders * kEach);
  EXPECT_EQ(rx.recv().error(), WaitError::closed);
}

TEST(Channel, BlockedReceiverReturnsOnStop) {
  auto [tx, rx] = make_channel<int>();
  std::stop_source stop;
  std::jthread receiver([&, r = std::move(rx)]() mutable { EXPECT_EQ(r.recv(stop.get_token()).error(), WaitError::stopped); });
  stop.request_stop();
  receiver.join();
}

TEST(Channel, DroppedReceiverFailsSendsAndFreesQueuedValues) {
  auto [tx, rx] = make_channel<std::shared_ptr<int>>();
  auto held = std::make_shared<int>(7);
  ASSERT_TRUE(tx.send(held));
  // One owner is the test, the other is the queued copy; dropping the receiver must free that copy
  // at once, although the sender still lives.
  EXPECT_EQ(held.use_count(), 2);
  { auto gone = std::move(rx); }
  EXPECT_EQ(held.use_count(), 1);
  auto failed = tx.send(held);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().error, WaitError::closed);
  EXPECT_EQ(failed.error().value, held);
  EXPECT_TRUE(tx.is_closed());
}

TEST(Channel, TimedReceiveOnManualClock) {
  ManualClock clock;
  auto [tx, rx] = make_channel<int>();
  std::expected<int, WaitError> got = 0;
  std::jthread receiver([&] { got = rx.recv_for(clock, std::chrono::milliseconds(200)); });
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::milliseconds(199));
  // At 199 of 200 ms the receiver must still be waiting; the last millisecond ends the wait.
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::milliseconds(1));
  receiver.join();
  EXPECT_EQ(got.error(), WaitError::timed_out);

  ASSERT_TRUE(tx.send(5));
  // A queued value is returned without the clock being moved.
  EXPECT_EQ(rx.recv_for(clock, std::chrono::milliseconds(200)), 5);
  EXPECT_EQ(rx.try_recv().error(), WaitError::empty);
}

TEST(Channel, BoundedSenderWaitsForRoomAndStops) {
  auto [tx, rx] = make_bounded_channel<int>(2);
  ASSERT_TRUE(tx.try_send(1));
  ASSERT_TRUE(tx.try_send(2));
  EXPECT_EQ(tx.try_send(3).error().error, WaitError::full);

  // Whether this send blocks first or finds the room made by recv, 3 ends up behind 2.
  std::jthread sender([&] { EXPECT_TRUE(tx.send(3)); });
  EXPECT_EQ(rx.recv(), 1);
  sender.join();
  EXPECT_EQ(rx.recv(), 2);
  EXPECT_EQ(rx.recv(), 3);

  ASSERT_TRUE(tx.try_send(4));
  ASSERT_TRUE(tx.try_send(5));
  std::stop_source stop;
  std::jthread blocked([&] {
    auto result = tx.send(6, stop.get_token());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().error, WaitError::stopped);
    // The value that found no room comes back with the error.
    EXPECT_EQ(result.error().value, 6);
  });
  stop.request_stop();
  blocked.join();
}

TEST(Oneshot, DeliversOrReportsTheDroppedSide) {
  {
    auto [tx, rx] = make_oneshot<std::string>();
    std::jthread replier([s = std::move(tx)]() mutable { EXPECT_TRUE(s.send("done")); });
    EXPECT_EQ(rx.recv(), "done");
  }
  {
    auto [tx, rx] = make_oneshot<int>();
    // The sender dies with the thread without having sent, so the receiver gets `closed` instead
    // of waiting for ever.
    std::jthread dropper([s = std::move(tx)] {});
    EXPECT_EQ(rx.recv().error(), WaitError::closed);
  }
  {
    auto [tx, rx] = make_oneshot<int>();
    { auto gone = std::move(rx); }
    EXPECT_TRUE(tx.is_closed());
    EXPECT_EQ(tx.send(1).error(), WaitError::closed);
  }
  {
    auto [tx, rx] = make_oneshot<int>();
    std::stop_source stop;
    // Stopped before the wait begins: recv gives up at once. The receiver stays usable, and as the
    // sender still lives, try_recv says `empty`, not `closed`.
    stop.request_stop();
    EXPECT_EQ(rx.recv(stop.get_token()).error(), WaitError::stopped);
    EXPECT_EQ(rx.try_recv().error(), WaitError::empty);
  }
}

}  // namespace
}  // namespace nuvex::concurrency
