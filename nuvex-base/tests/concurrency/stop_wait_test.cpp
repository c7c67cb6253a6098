#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/sleep.hpp"
#include "testing/fixtures/eventually.hpp"

// A blocked wait ends on its stop request, not on its deadline: on a manual clock that never
// moves, an hour-long wait returns `stopped` once the stop comes.
namespace nuvex::concurrency {
namespace {

struct Waiter {
  const char* name;
  // Blocks until stopped; `blocked` tells the test that the wait has begun.
  std::function<void(const ManualClock&, std::stop_token)> wait;
  std::function<bool(const ManualClock&)> blocked;
};

void PrintTo(const Waiter& w, std::ostream* os) { *os << w.name; }

bool clock_blocked(const ManualClock& clock) { return clock.wait_blocked(1); }

class StopWait : public ::testing::TestWithParam<Waiter> {};

TEST_P(StopWait, BlockedWaitEndsOnTheStopWithoutTheClockMoving) {
  ManualClock clock;
  const auto start = clock.now();
  std::stop_source stop;
  std::promise<void> returned;
  auto done = returned.get_future();
  std::jthread thread([&] {
    GetParam().wait(clock, stop.get_token());
    returned.set_value();
  });
  ASSERT_TRUE(GetParam().blocked(clock)) << "the wait did not begin";
  stop.request_stop();
  // A bound for a broken wait, not a measure: a working one returns at once.
  ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the stop did not end the wait";
  EXPECT_EQ(clock.now(), start);
}

std::shared_ptr<ByteSemaphore> g_semaphore = ByteSemaphore::create(0);

INSTANTIATE_TEST_SUITE_P(
    Waits, StopWait,
    ::testing::Values(Waiter{"receiver",
                             [](const ManualClock& clock, std::stop_token st) {
                               auto [tx, rx] = make_channel<int>();
                               EXPECT_EQ(rx.recv_for(clock, std::chrono::hours(1), st).error(), WaitError::stopped);
                             },
                             clock_blocked},
                      Waiter{"semaphore",
                             [](const ManualClock&, std::stop_token st) {
                               EXPECT_EQ(g_semaphore->acquire_many(1, st).error(), WaitError::stopped);
                             },
                             [](const ManualClock&) {
                               return testing::fixtures::eventually([] { return g_semaphore->waiters() == 1; });
                             }},
                      Waiter{"sleeper",
                             [](const ManualClock& clock, std::stop_token st) {
                               EXPECT_FALSE(sleep_for(clock, std::chrono::hours(1), st));
                             },
                             clock_blocked}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::concurrency
