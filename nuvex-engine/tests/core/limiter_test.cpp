#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "nuvex-engine/core/limits/limiter.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::engine::core {
namespace {

using concurrency::Clock;
using concurrency::ManualClock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr std::uint64_t kChunk = 65'536;

// Threads that admit chunks through limiters on a manual clock, each noting the virtual instant
// of every admission. `settle` waits until each thread sleeps on the clock or has finished, so that
// every admission due at the current instant has happened.
class Pacers {
 public:
  explicit Pacers(ManualClock& clock) : clock_(clock) {}
  ~Pacers() {
    stop_.request_stop();
    threads_.clear();
  }

  // A thread admitting `chunks` chunks of `bytes` through `limiters`.
  int start(std::vector<std::shared_ptr<Limiter>> limiters, int chunks, std::uint64_t bytes = kChunk) {
    int id = 0;
    {
      std::lock_guard guard(mutex_);
      id = static_cast<int>(times_.size());
      times_.emplace_back();
    }
    ++running_;
    threads_.emplace_back([this, id, limiters = std::move(limiters), chunks, bytes] {
      for (int i = 0; i < chunks; ++i) {
        if (!speed_limiter(limiters, bytes, stop_.get_token())) break;
        std::lock_guard guard(mutex_);
        times_[id].push_back(clock_.now());
      }
      --running_;
    });
    return id;
  }

  void settle() {
    const bool settled = testing::fixtures::eventually(
        [&] { return clock_.blocked() >= static_cast<std::size_t>(running_.load()); });
    ASSERT_TRUE(settled) << "threads did not settle";
  }

  // Advances in steps, settling after each, up to `total`.
  void run_for(Clock::duration total, Clock::duration step) {
    settle();
    for (Clock::duration done{}; done < total; done += step) {
      clock_.advance(step);
      settle();
    }
  }

  std::vector<Clock::time_point> times(int id) {
    std::lock_guard guard(mutex_);
    return times_[id];
  }

  std::size_t count(int id) { return times(id).size(); }

  // Waits (bounded, in real time) until thread `id` has `n` admissions; for wake-ups that do not
  // come from the clock.
  bool await_count(int id, std::size_t n) {
    return testing::fixtures::eventually([&] { return count(id) >= n; });
  }

 private:
  ManualClock& clock_;
  std::mutex mutex_;
  std::vector<std::vector<Clock::time_point>> times_;
  std::atomic<int> running_{0};
  std::stop_source stop_;
  std::vector<std::jthread> threads_;
};

TEST(Limiter, UnlimitedAndEmptyRequestsPassAtOnce) {
  ManualClock clock;
  auto off = Limiter::create(0, clock);
  auto slow = Limiter::create(1, clock);
  std::vector<std::shared_ptr<Limiter>> limiters{off};
  EXPECT_TRUE(speed_limiter(limiters, 1ull << 40, {}));
  limiters.push_back(slow);
  EXPECT_TRUE(speed_limiter(limiters, 0, {}));
}

TEST(Limiter, SecondChunkAt100kWaitsTheBurstAllowance) {
  ManualClock clock;
  const auto t0 = clock.now();
  Pacers pacers(clock);
  int id = pacers.start({Limiter::create(100'000, clock)}, 2);
  pacers.settle();
  ASSERT_EQ(pacers.count(id), 1u);
  EXPECT_EQ(pacers.times(id)[0], t0);
  clock.advance(milliseconds(655));
  pacers.settle();
  EXPECT_EQ(pacers.count(id), 1u);
  clock.advance(std::chrono::microseconds(400));
  pacers.settle();
  ASSERT_EQ(pacers.count(id), 2u);
}

TEST(Limiter, SlowRateWithAnAllowanceLongerThanTheClocksAgeStillLimits) {
  ManualClock clock;  // one hour after its epoch; at 10 B/s the allowance is 6,553.6 s
  Pacers pacers(clock);
  int id = pacers.start({Limiter::create(10, clock)}, 2);
  pacers.settle();
  EXPECT_EQ(pacers.count(id), 1u);
  clock.advance(std::chrono::seconds(6553));
  pacers.settle();
  EXPECT_EQ(pacers.count(id), 1u);
  clock.advance(std::chrono::seconds(1));
  pacers.settle();
  EXPECT_EQ(pacers.count(id), 2u);
}

TEST(Limiter, OneMegabyteASecondBurstsAQuarterSecondThenKeepsCadence) {
  ManualClock clock;
  const auto t0 = clock.now();
  Pacers pacers(clock);
  int id = pacers.start({Limiter::create(1'000'000, clock)}, 40);
  const auto step = milliseconds(2);
  pacers.run_for(std::chrono::seconds(1), step);
  auto times = pacers.times(id);
  // Chunk k (from 1) is due when its bytes are paid for, less the 0.25 s allowance.
  ASSERT_EQ(times.size(), 19u);
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double due = static_cast<double>((i + 1) * kChunk) / 1e6 - 0.25;
    const auto due_at = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(due, 0.0)));
    EXPECT_GE(times[i], due_at) << "chunk " << i + 1;
    EXPECT_LT(times[i], due_at + step) << "chunk " << i + 1;
  }
  EXPECT_EQ(times[2], t0);
  EXPECT_GT(times[3], t0);
}

TEST(Limiter, TwoSharersTogetherGetTheRate) {
  ManualClock clock;
  Pacers pacers(clock);
  auto shared = Limiter::create(1'000'000, clock);
  int a = pacers.start({shared}, 100);
  int b = pacers.start({shared}, 100);
  pacers.run_for(std::chrono::seconds(2), milliseconds(5));
  // Bookings with (k × 65536 B) / 1 MB/s − 0.25 s ≤ 2 s: k ≤ 34.
  EXPECT_EQ(pacers.count(a) + pacers.count(b), 34u);
  EXPECT_GT(pacers.count(a), 5u);
  EXPECT_GT(pacers.count(b), 5u);
}

TEST(Limiter, RateChangeWakesTheWaiter) {
  ManualClock clock;
  const auto t0 = clock.now();
  {
    Pacers pacers(clock);
    auto limiter = Limiter::create(10'000, clock);
    int id = pacers.start({limiter}, 2);
    pacers.settle();
    ASSERT_EQ(pacers.count(id), 1u);
    limiter->set_limit(0);
    ASSERT_TRUE(pacers.await_count(id, 2));
    EXPECT_EQ(pacers.times(id)[1], t0);
  }
  {
    Pacers pacers(clock);
    const auto t1 = clock.now();
    auto limiter = Limiter::create(10'000, clock);
    int id = pacers.start({limiter}, 5);
    pacers.settle();
    ASSERT_EQ(pacers.count(id), 1u);
    limiter->set_limit(1'000'000);
    // Booked again from now: three chunks fit the fresh allowance, the fourth waits 12.144 ms.
    ASSERT_TRUE(pacers.await_count(id, 4));
    pacers.settle();
    ASSERT_EQ(pacers.count(id), 4u);
    EXPECT_EQ(pacers.times(id)[3], t1);
    clock.advance(milliseconds(12));
    pacers.settle();
    EXPECT_EQ(pacers.count(id), 4u);
    clock.advance(milliseconds(1));
    pacers.settle();
    EXPECT_EQ(pacers.count(id), 5u);
  }
}

TEST(Limiter, ListAdmitsThroughEachInTurnAndSkipsUnlimited) {
  ManualClock clock;
  const auto t0 = clock.now();
  Pacers pacers(clock);
  auto first = Limiter::create(50'000, clock);
  auto second = Limiter::create(200'000, clock);
  auto off = Limiter::create(0, clock);
  // Two chunks: the first limiter holds the second chunk 1.31072 s, then the second limiter,
  // fresh, lets one pass and holds the other 0.32768 s.
  int id = pacers.start({first, off, second}, 1, 2 * kChunk);
  pacers.run_for(milliseconds(1638), milliseconds(2));
  EXPECT_EQ(pacers.count(id), 0u);
  clock.advance(milliseconds(2));
  pacers.settle();
  ASSERT_EQ(pacers.count(id), 1u);
  EXPECT_GE(pacers.times(id)[0], t0 + milliseconds(1638));
}

TEST(Limiter, StopEndsAWait) {
  ManualClock clock;
  auto limiter = Limiter::create(1'000, clock);
  std::stop_source stop;
  std::jthread waiter([&] {
    std::vector<std::shared_ptr<Limiter>> list{limiter};
    EXPECT_FALSE(speed_limiter(list, 4 * kChunk, stop.get_token()));
  });
  ASSERT_TRUE(clock.wait_blocked(1));
  stop.request_stop();
}

// An allowance holds every caller once its bytes are admitted, at any rate (0 included), and
// lets them on when raised or lifted; a stop ends a held wait with false.
TEST(LimiterAllowance, HoldsAtTheAllowanceUntilRaisedOrLifted) {
  auto gate = Limiter::create(0);
  gate->set_allowance(3 * kChunk);
  const std::vector<std::shared_ptr<Limiter>> limiters{gate};
  std::stop_source stop;
  std::atomic<int> admitted{0};
  std::jthread caller([&] {
    while (speed_limiter(limiters, kChunk, stop.get_token())) ++admitted;
  });
  ASSERT_TRUE(nuvex::testing::fixtures::eventually([&] { return gate->holding(); }));
  EXPECT_EQ(admitted.load(), 3);
  EXPECT_EQ(gate->admitted(), 3 * kChunk);

  gate->set_allowance(5 * kChunk);
  ASSERT_TRUE(nuvex::testing::fixtures::eventually([&] { return gate->holding() && admitted.load() == 5; }));
  EXPECT_EQ(gate->admitted(), 5 * kChunk);

  stop.request_stop();
  caller.join();
  EXPECT_EQ(admitted.load(), 5);
}

TEST(LimiterAllowance, AChunkThatWouldPassTheAllowanceWaitsWhole) {
  auto gate = Limiter::create(0);
  gate->set_allowance(kChunk + 10);
  const std::vector<std::shared_ptr<Limiter>> limiters{gate};
  std::stop_source stop;
  EXPECT_TRUE(speed_limiter(limiters, kChunk, stop.get_token()));
  std::jthread second([&] { EXPECT_FALSE(speed_limiter(limiters, kChunk, stop.get_token())); });
  ASSERT_TRUE(nuvex::testing::fixtures::eventually([&] { return gate->holding(); }));
  EXPECT_EQ(gate->admitted(), kChunk);  // never more than the allowance
  stop.request_stop();
  second.join();
  gate->set_allowance(std::nullopt);
  EXPECT_TRUE(speed_limiter(limiters, kChunk, std::stop_token{}));
}

}  // namespace
}  // namespace nuvex::engine::core
