/*
 * Tests a semaphore of byte units that serves its waiters in the order they came and whose permits
 * can be split and merged. Where a test needs a blocked thread, it first waits until waiters()
 * counts it, so that the order of the queue is settled before units are freed. Checks of
 * available() then show that no unit was lost or given back twice.
 */
#include <gtest/gtest.h>

#include <thread>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::concurrency {
namespace {
// Waits (bounded) until the semaphore has `count` queued waiters.
bool await_waiters(const ByteSemaphore& s, std::size_t count) {
  return testing::fixtures::eventually([&] { return s.waiters() >= count; });
}

TEST(ByteSemaphore, PermitsGoBackSplitAndMerge) {
  auto s = ByteSemaphore::create(100);
  auto a = s->acquire_many(30);
  auto b = s->acquire_many(20);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(s->available(), 50u);
  // Merging moves the 20 units into `a`; none go back, so 50 stay free.
  EXPECT_TRUE(a->merge(std::move(*b)));
  EXPECT_EQ(a->units(), 50u);
  {
    // `part` dies at the end of the block and returns its 15 units: 50 + 15 = 65.
    BytePermit part = a->split(15);
    EXPECT_EQ(part.units(), 15u);
    EXPECT_EQ(a->units(), 35u);
    EXPECT_EQ(a->split(0).units(), 0u);
    EXPECT_EQ(BytePermit().split(5).units(), 0u);
  }
  EXPECT_EQ(s->available(), 65u);  // the split part went back on its own
  EXPECT_TRUE(a->merge(a->split(99)));  // more than it holds moves all of it
  EXPECT_EQ(a->units(), 35u);
  auto other = ByteSemaphore::create(10);
  auto foreign = other->acquire_many(5);
  // Units can only go back to the semaphore they came from, so a permit of another one is refused.
  EXPECT_FALSE(a->merge(std::move(*foreign)));
  a->release();
  EXPECT_EQ(s->available(), 100u);
  EXPECT_EQ(s->acquire_many(0)->units(), 0u);
  // One more than the semaphore has at all: the try fails at once instead of waiting.
  EXPECT_EQ(s->try_acquire_many(101).error(), WaitError::empty);
}

TEST(ByteSemaphore, LargeRequestIsServedBeforeLaterSmallOnes) {
  auto s = ByteSemaphore::create(10);
  auto held = s->acquire_many(8);
  ASSERT_TRUE(held);
  std::vector<int> order;
  std::mutex order_lock;
  std::jthread large([&] {
    // The permit is held while the order is recorded. It covers all 10 units, so no small request
    // can be served, and recorded, before the large one has written its entry.
    auto p = s->acquire_many(10);
    ASSERT_TRUE(p);
    std::lock_guard g(order_lock);
    order.push_back(10);
  });
  // The large request must be in the queue before the small ones start, or they would take the 2
  // free units.
  ASSERT_TRUE(await_waiters(*s, 1));
  std::vector<std::jthread> small;
  for (int i = 0; i < 3; ++i) {
    small.emplace_back([&] {
      auto p = s->acquire_many(1);
      ASSERT_TRUE(p);
      std::lock_guard g(order_lock);
      order.push_back(1);
    });
  }
  ASSERT_TRUE(await_waiters(*s, 4));
  // 2 units are free, enough for every small request, yet all wait behind the large one.
  EXPECT_EQ(s->try_acquire_many(1).error(), WaitError::empty);
  held->release();
  large.join();
  // Clearing the vector joins the threads, so `order` can then be read without its lock.
  small.clear();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order.front(), 10);
  EXPECT_EQ(s->available(), 10u);
}

TEST(ByteSemaphore, ShrinkRemovesOnlyFreeUnits) {
  auto s = ByteSemaphore::create(64 * MiB);
  auto queued = s->acquire_many(10 * MiB);
  ASSERT_TRUE(queued);
  // Of 64 MiB, 10 are held, so only 54 of the 60 asked for can go. The missing 6 are not
  // remembered: the 10 come back whole, and the caller has to ask again.
  EXPECT_EQ(s->remove_free(60 * MiB), 54 * MiB);
  EXPECT_EQ(s->available(), 0u);
  queued->release();
  EXPECT_EQ(s->available(), 10 * MiB);
  EXPECT_EQ(s->remove_free(6 * MiB), 6 * MiB);
  EXPECT_EQ(s->available(), 4 * MiB);
  s->add(2 * MiB);
  EXPECT_EQ(s->available(), 6 * MiB);
}

TEST(ByteSemaphore, AddWakesWaitersAndStopAndCloseEndWaits) {
  auto s = ByteSemaphore::create(0);
  // The permit is a temporary, so its 5 units go back at once. The later requests ask for 100 and
  // still have to wait.
  std::jthread waiter([&] { EXPECT_EQ(s->acquire_many(5)->units(), 5u); });
  ASSERT_TRUE(await_waiters(*s, 1));
  s->add(5);
  waiter.join();

  std::stop_source stop;
  std::jthread stopped([&] { EXPECT_EQ(s->acquire_many(100, stop.get_token()).error(), WaitError::stopped); });
  ASSERT_TRUE(await_waiters(*s, 1));
  stop.request_stop();
  stopped.join();
  // A stopped waiter leaves the queue; left there, it would hold up those behind it.
  EXPECT_EQ(s->waiters(), 0u);

  std::jthread closed([&] { EXPECT_EQ(s->acquire_many(100).error(), WaitError::closed); });
  ASSERT_TRUE(await_waiters(*s, 1));
  s->close();
  closed.join();
  // After close() even a request that the 5 free units would cover fails.
  EXPECT_EQ(s->acquire_many(1).error(), WaitError::closed);
}

TEST(ByteSemaphore, StoppedHeadLetsTheNextWaiterGo) {
  auto s = ByteSemaphore::create(4);
  std::stop_source stop;
  // The head asks for 100 of 4 units and can never be served, while the next waiter's 4 are free
  // all along. Nothing is released here, so the stop itself has to wake the next in line.
  std::jthread head([&] { EXPECT_EQ(s->acquire_many(100, stop.get_token()).error(), WaitError::stopped); });
  ASSERT_TRUE(await_waiters(*s, 1));
  std::jthread next([&] { EXPECT_EQ(s->acquire_many(4)->units(), 4u); });
  ASSERT_TRUE(await_waiters(*s, 2));
  stop.request_stop();
  head.join();
  next.join();
}

// Only the head is woken by a release; once served it wakes the next, so one release that covers
// several waiters serves each of them in turn.
TEST(ByteSemaphore, OneReleaseServesEveryWaiterItCovers) {
  auto s = ByteSemaphore::create(0);
  std::vector<BytePermit> held(4);  // each waiter keeps what it got
  std::vector<std::jthread> waiters;
  for (std::size_t i = 0; i < held.size(); ++i) {
    waiters.emplace_back([&, i] {
      auto permit = s->acquire_many(2);
      ASSERT_TRUE(permit);
      // Moved out of the thread, so the units are not returned when it ends; they would otherwise
      // serve the fourth waiter.
      held[i] = std::move(*permit);
    });
  }
  ASSERT_TRUE(await_waiters(*s, 4));
  // 7 units cover three requests of 2 and leave 1.
  s->add(7);
  // Three are served; the fourth waits for the one unit it lacks.
  const bool settled = testing::fixtures::eventually([&] { return s->available() == 1 && s->waiters() == 1; });
  EXPECT_TRUE(settled) << s->available() << " units free, " << s->waiters() << " waiting";
  s->add(1);
  waiters.clear();
  EXPECT_EQ(s->waiters(), 0u);
  EXPECT_EQ(s->available(), 0u);
}

TEST(ByteSemaphore, ManyThreadsNeverOverdraw) {
  auto s = ByteSemaphore::create(1000);
  std::atomic<std::int64_t> in_use{0};
  std::atomic<bool> overdrawn{false};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 200; ++i) {
          // Sizes run from 1 to 400, below the total of 1000, so each request can be met, yet
          // eight threads together often want more than there is.
          std::uint64_t n = 1 + static_cast<std::uint64_t>((t * 37 + i * 11) % 400);
          auto p = s->acquire_many(n);
          ASSERT_TRUE(p);
          // fetch_add gives the value from before, so `n` is added again to get the new sum.
          if (in_use.fetch_add(static_cast<std::int64_t>(n)) + static_cast<std::int64_t>(n) > 1000) overdrawn = true;
          // Taken off while the permit is still held. After its release another thread could count
          // the same units, and the test would see an overdraw that never was.
          in_use.fetch_sub(static_cast<std::int64_t>(n));
        }
      });
    }
  }
  EXPECT_FALSE(overdrawn.load());
  EXPECT_EQ(s->available(), 1000u);
}

}  // namespace
}  // namespace nuvex::concurrency
