/*
 * Measures the time from a stop request to the return of a blocked wait, for a channel receiver, a
 * semaphore and a sleeper, and fails at 50 ms or more. The test spins until the waiting flag is
 * up, notes the time, requests the stop and joins the thread. The receiver and the sleeper raise
 * the flag through the clock, the semaphore case through a helper thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/sleep.hpp"

// Real-clock checks that a blocked wait ends promptly once its stop is requested.
namespace nuvex::concurrency {
namespace {

using RealTime = std::chrono::steady_clock;

// The real clock, raising a flag whenever a timed wait is about to block.
class SignallingClock final : public Clock {
 public:
  time_point now() const override { return steady_clock().now(); }
  // Has to point to a live flag before the first timed wait, which writes through it. The const
  // override can do so because constness covers the pointer, not the flag.
  std::atomic<bool>* waiting = nullptr;

 protected:
  bool wait_until_impl(std::unique_lock<std::mutex>& lock, std::condition_variable_any& cv, time_point deadline,
                       std::stop_token stop, detail::PredicateRef ready) const override {
    *waiting = true;
    return steady_clock().wait_until(lock, cv, deadline, std::move(stop), ready);
  }
};

struct Waiter {
  const char* name;
  std::function<void(const Clock&, std::stop_token, std::atomic<bool>&)> wait;
};

void PrintTo(const Waiter& w, std::ostream* os) { *os << w.name; }

class StopLatency : public ::testing::TestWithParam<Waiter> {};

TEST_P(StopLatency, BlockedWaitReturnsWithin50MillisecondsOfTheStop) {
  std::stop_source stop;
  std::atomic<bool> waiting{false};
  // Written by the waiting thread and read only after join(), so it needs no lock.
  RealTime::time_point returned;
  SignallingClock clock;
  clock.waiting = &waiting;
  std::jthread thread([&] {
    GetParam().wait(clock, stop.get_token(), waiting);
    returned = RealTime::now();
  });
  // Set just before the thread blocks; it may still be on its way into the wait, which only makes
  // it return sooner.
  while (!waiting) std::this_thread::yield();
  // Taken before the request, so the measured span includes the request itself.
  const auto requested = RealTime::now();
  stop.request_stop();
  thread.join();
  EXPECT_LT(returned - requested, std::chrono::milliseconds(50));
}

INSTANTIATE_TEST_SUITE_P(
    Waits, StopLatency,
    ::testing::Values(Waiter{"receiver",
                             [](const Clock& clock, std::stop_token st, std::atomic<bool>&) {
                               // The name tx keeps the sender in scope for the whole wait, so the
                               // channel still has one when the stop comes.
                               auto [tx, rx] = make_channel<int>();
                               EXPECT_EQ(rx.recv_for(clock, std::chrono::hours(1), st).error(), WaitError::stopped);
                             }},
                      Waiter{"semaphore",
                             [](const Clock&, std::stop_token st, std::atomic<bool>& waiting) {
                               auto s = ByteSemaphore::create(0);
                               // acquire_many takes no clock, so this thread polls waiters() and
                               // raises the flag instead. The stop comes only after the flag, so
                               // the waiter is still counted when this loop looks. Declared after
                               // s, the thread is joined before s is destroyed.
                               std::jthread flag([&] {
                                 while (s->waiters() == 0) std::this_thread::yield();
                                 waiting = true;
                               });
                               EXPECT_EQ(s->acquire_many(1, st).error(), WaitError::stopped);
                             }},
                      Waiter{"sleeper",
                             [](const Clock& clock, std::stop_token st, std::atomic<bool>&) {
                               EXPECT_FALSE(sleep_for(clock, std::chrono::hours(1), st));
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::concurrency
