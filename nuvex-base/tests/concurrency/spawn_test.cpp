/*
 * Checks how background tasks hand back their outcome and what dropping their handle does. The
 * value a body returns, or the text of what it threw, reaches the caller through wait(), and a
 * failure is also logged with the thread's name. Dropping a detached handle lets the body run to
 * its end, while dropping a scoped one requests its stop and joins it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/memory_sink.hpp"

namespace nuvex::concurrency {
namespace {

constexpr std::string_view kTarget = "nuvex_base::concurrency::test";

TEST(SpawnDetached, DeliversTheResult) {
  auto task = spawn_detached("nuvex-add", kTarget, [] { return 40 + 2; });
  ASSERT_TRUE(task);
  EXPECT_EQ(task->wait(), 42);
  auto nothing = spawn_detached("nuvex-void", kTarget, [] {});
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->wait());
}

struct Thrown {
  const char* name;
  // A plain function pointer, to which the lambdas in the table convert because they capture
  // nothing.
  void (*body)();
  const char* message;
};

void PrintTo(const Thrown& t, std::ostream* os) { *os << t.name; }

class SpawnThrows : public ::testing::TestWithParam<Thrown> {};

TEST_P(SpawnThrows, FailureIsLoggedAndReportedAndTheProcessLives) {
  // Set up before the spawn, so the failure line cannot be written before the capture listens.
  log::CapturedLog log;
  auto task = spawn_detached("nuvex-thrower", kTarget, GetParam().body);
  ASSERT_TRUE(task);
  auto outcome = task->wait();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, GetParam().message);
  EXPECT_TRUE(log.contains("nuvex_base::concurrency::test: thread failed thread=nuvex-thrower"));
}

// A std::exception is reported by its what() text; a thrown int has none and becomes "unknown
// exception".
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpawnThrows,
    ::testing::Values(Thrown{"std_exception", [] { throw std::runtime_error("disk on fire"); },
                             "thread nuvex-thrower failed: disk on fire"},
                      Thrown{"other", [] { throw 17; }, "thread nuvex-thrower failed: unknown exception"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpawnDetached, DroppedResultLetsTheTaskFinish) {
  auto [tx, rx] = make_oneshot<int>();
  {
    // The sender moves into the body, so recv() below gets 3 only if the body ran, even when the
    // handle is already gone.
    auto task = spawn_detached("nuvex-orphan", kTarget, [s = std::move(tx)]() mutable { (void)s.send(3); });
    ASSERT_TRUE(task);
  }
  EXPECT_EQ(rx.recv(), 3);
}

TEST(SpawnScoped, DroppingTheTaskStopsAndJoinsIt) {
  // Lives outside the block because the body writes it by reference; the join at the block's end
  // comes before the read.
  std::atomic<bool> ended{false};
  {
    auto task = spawn_scoped("nuvex-scoped", kTarget, [&](std::stop_token stop) {
      wait_for_stop(stop);
      ended = true;
    });
    ASSERT_TRUE(task);
  }
  EXPECT_TRUE(ended.load());
}

TEST(SpawnScoped, EndedTellsWhetherTheBodyReturned) {
  // The gate holds the body in recv(), so ended() stays false until go.send(5) lets it return 5.
  auto [go, gate] = make_oneshot<int>();
  auto task = spawn_scoped("nuvex-scoped", kTarget, [gate = std::move(gate)](std::stop_token) mutable {
    return gate.recv().value_or(0);
  });
  ASSERT_TRUE(task);
  EXPECT_FALSE(task->ended()) << "the body still waits for its gate";
  ASSERT_TRUE(go.send(5));
  EXPECT_EQ(task->wait(), 5);
  EXPECT_TRUE(task->ended());
}

TEST(SpawnScoped, WaitGivesTheResultOrTheFailure) {
  auto value = spawn_scoped("nuvex-scoped", kTarget, [](std::stop_token) { return 7; });
  ASSERT_TRUE(value);
  EXPECT_EQ(value->wait(), 7);

  log::CapturedLog log;
  auto thrower = spawn_scoped("nuvex-scoped", kTarget, [](std::stop_token) -> int { throw std::logic_error("bad"); });
  ASSERT_TRUE(thrower);
  auto outcome = thrower->wait();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, "thread nuvex-scoped failed: bad");
  EXPECT_TRUE(log.contains("error=bad"));
}

}  // namespace
}  // namespace nuvex::concurrency
