/*
 * Drives HostLimits through the life of a slot: acquire hands out a HostSlot or blocks, counts
 * reports what a host holds, and destroying the slot gives it back and lets a waiter in. Slots
 * kept in a vector or an optional stand for open connections, so dropping one is the release.
 * Tests that need a blocked acquire run it on a std::jthread and call await_waiting before
 * changing anything, since the change could otherwise come before the wait begins. Expiry is
 * driven by a ManualClock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "nuvex-engine/core/limits/host_limits.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::engine::core {
namespace {

using concurrency::ManualClock;
using std::chrono::hours;
using std::chrono::seconds;

// Waits (bounded) until `count` acquires wait for a slot.
bool await_waiting(const HostLimits& limits, std::size_t count) {
  return testing::fixtures::eventually([&] { return limits.waiting() >= count; });
}

TEST(HostLimits, WithoutCapNothingWaits) {
  auto limits = HostLimits::create(std::nullopt, hours(24));
  std::vector<HostSlot> slots;
  for (int i = 0; i < 100; ++i) slots.push_back(*limits->acquire("a.test", {}));
  EXPECT_FALSE(limits->limit_for("a.test"));
  EXPECT_EQ(limits->counts("a.test").slots, 100u);
  slots.clear();
  EXPECT_EQ(limits->counts("a.test").slots, 0u);
  // A cap of 0 means no cap, just like nullopt, not a host that may hold nothing.
  EXPECT_FALSE(HostLimits::create(std::uint16_t{0}, hours(24))->limit_for("a.test"));
}

TEST(HostLimits, CapOfFourMakesTheFifthWaitButNotAnotherHost) {
  auto limits = HostLimits::create(std::uint16_t{4}, hours(24));
  std::vector<HostSlot> slots;
  for (int i = 0; i < 4; ++i) slots.push_back(*limits->acquire("a.test", {}));
  std::atomic<bool> granted{false};
  std::jthread fifth([&] {
    auto slot = limits->acquire("a.test", {});
    ASSERT_TRUE(slot);
    granted = true;
  });
  // Without this wait the next check could pass merely because the thread had not run yet.
  ASSERT_TRUE(await_waiting(*limits, 1));
  EXPECT_FALSE(granted.load());
  // Taken on the test thread, so a cap shared between hosts would hang the test here.
  auto other = limits->acquire("b.test", {});
  ASSERT_TRUE(other);
  EXPECT_EQ(limits->counts("a.test").slots, 4u);
  slots.pop_back();
  fifth.join();
  EXPECT_TRUE(granted.load());
  EXPECT_EQ(limits->limit_for("a.test"), 4u);
}

TEST(HostLimits, LearnedLimitOfZeroIsOneAndExpires) {
  ManualClock clock;
  auto limits = HostLimits::create(std::uint16_t{8}, seconds(60), clock);
  // A learned 0 is raised to 1, so the host can still be given a slot.
  limits->record_server_limit("a.test", 0);
  EXPECT_EQ(limits->limit_for("a.test"), 1u);
  clock.advance(seconds(59));
  EXPECT_EQ(limits->limit_for("a.test"), 1u);
  // 59 + 1 = 60 s: the learned limit is gone once its full lifetime has passed, and the cap of 8
  // applies again.
  clock.advance(seconds(1));
  EXPECT_EQ(limits->limit_for("a.test"), 8u);
  EXPECT_EQ(limits->limit_for("b.test"), 8u);

  limits->record_server_limit("a.test", 6);
  EXPECT_EQ(limits->limit_for("a.test"), 6u);
  // The clock has not moved since 6 was learned, so the drop to 4 comes from the update and not
  // from expiry.
  limits->update(std::uint16_t{4}, seconds(60));
  EXPECT_EQ(limits->limit_for("a.test"), 4u);
}

TEST(HostLimits, LowerLimitTakesNoSlotAwayAndNewAcquiresWait) {
  auto limits = HostLimits::create(std::uint16_t{4}, hours(24));
  std::vector<HostSlot> slots;
  for (int i = 0; i < 3; ++i) slots.push_back(*limits->acquire("a.test", {}));
  limits->record_server_limit("a.test", 2);
  EXPECT_EQ(limits->counts("a.test").slots, 3u);
  std::jthread waiter([&] { ASSERT_TRUE(limits->acquire("a.test", {})); });
  ASSERT_TRUE(await_waiting(*limits, 1));
  slots.pop_back();  // 2 left: still not below the limit
  ASSERT_TRUE(await_waiting(*limits, 1));
  EXPECT_EQ(limits->counts("a.test").slots, 2u);
  // 1 slot left is below the limit of 2, so the waiter gets in; its slot is a temporary and is
  // released at once.
  slots.pop_back();
  waiter.join();
}

TEST(HostLimits, ActiveCountsOnceAndReleaseUncountsBoth) {
  auto limits = HostLimits::create(std::nullopt, hours(24));
  auto slot = limits->acquire("a.test", {});
  ASSERT_TRUE(slot);
  slot->set_active(true);
  slot->set_active(true);
  EXPECT_EQ(limits->counts("a.test"), (HostLimits::Counts{1, 1}));
  auto moved = std::move(*slot);
  // Destroys the moved-from slot, which must release nothing, since the count now belongs to
  // `moved`.
  slot.reset();
  EXPECT_EQ(limits->counts("a.test"), (HostLimits::Counts{1, 1}));
  moved.set_active(false);
  EXPECT_EQ(limits->counts("a.test"), (HostLimits::Counts{1, 0}));
  moved.set_active(true);
  { auto gone = std::move(moved); }
  EXPECT_EQ(limits->counts("a.test"), (HostLimits::Counts{0, 0}));
}

TEST(HostLimits, RaisedCapWakesWaitersUpToTheNewCap) {
  auto limits = HostLimits::create(std::uint16_t{1}, hours(24));
  auto held = limits->acquire("a.test", {});
  std::atomic<int> granted{0};
  std::vector<std::optional<HostSlot>> got(3);
  {
    std::vector<std::jthread> waiters;
    for (int i = 0; i < 3; ++i) {
      waiters.emplace_back([&, i] {
        // Each thread writes its own element, so no lock is needed. Keeping the slots here also
        // matters: a slot freed when its thread ends would let the third waiter in early.
        got[i] = limits->acquire("a.test", {});
        ++granted;
      });
    }
    ASSERT_TRUE(await_waiting(*limits, 3));
    limits->update(std::uint16_t{3}, hours(24));
    // Two are granted; the third keeps waiting until a slot goes.
    ASSERT_TRUE(testing::fixtures::eventually([&] { return granted.load() >= 2; }));
    ASSERT_TRUE(await_waiting(*limits, 1));
    EXPECT_EQ(granted.load(), 2);
    EXPECT_EQ(limits->counts("a.test").slots, 3u);
    // Must come before the scope closes: the jthreads join there, and the third waiter would block
    // for good.
    held.reset();
  }
  EXPECT_EQ(granted.load(), 3);
}

TEST(HostLimits, StoppedAcquireTakesNothing) {
  auto limits = HostLimits::create(std::uint16_t{1}, hours(24));
  auto held = limits->acquire("a.test", {});
  std::stop_source stop;
  std::jthread waiter([&] { EXPECT_FALSE(limits->acquire("a.test", stop.get_token())); });
  ASSERT_TRUE(await_waiting(*limits, 1));
  stop.request_stop();
  waiter.join();
  EXPECT_EQ(limits->counts("a.test").slots, 1u);
}

}  // namespace
}  // namespace nuvex::engine::core
