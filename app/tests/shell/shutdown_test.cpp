#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/shell/shutdown.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "support/fakes.hpp"

namespace nuvex::app::shell {
namespace {

using testing::FakeHost;

TEST(ShutdownAndExit, TwoQuitsAtOnceStopTheRelayAndShutTheCoreDownOnceAndExitZero) {
  FakeHost host;
  QuitFlag flag;
  std::atomic<int> shutdowns{0};
  ShutdownPlan plan;
  plan.host = &host;
  plan.flag = &flag;
  plan.shutdown_core = [&] { ++shutdowns; };
  std::atomic<int> relay_stops{0};
  plan.stop_relay = [&] { ++relay_stops; };
  std::jthread a([&] { shutdown_and_exit(plan); });
  std::jthread b([&] { shutdown_and_exit(plan); });
  a.join();
  b.join();
  EXPECT_EQ(shutdowns.load(), 1);
  EXPECT_EQ(relay_stops.load(), 1) << "the relay's loop is asked to stop once";
  EXPECT_EQ(host.wait_exit(), 0);
  EXPECT_EQ(host.exit_count(), 1u);
  EXPECT_TRUE(flag.is_set());
}

TEST(ShutdownAndExit, AQuitWhileTheFirstStillWaitsReturnsAtOnceWithoutExiting) {
  FakeHost host;
  QuitFlag flag;
  std::atomic<bool> release{false};
  std::atomic<bool> entered{false};
  ShutdownPlan plan;
  plan.host = &host;
  plan.flag = &flag;
  plan.shutdown_core = [&] {
    entered = true;
    while (!release.load()) std::this_thread::yield();
  };
  std::jthread first([&] { shutdown_and_exit(plan); });
  while (!entered.load()) std::this_thread::yield();
  shutdown_and_exit(plan);  // returns at once
  EXPECT_EQ(host.exit_count(), 0u) << "the second request does not end the program early";
  release = true;
  first.join();
  EXPECT_EQ(host.wait_exit(), 0);
}

TEST(ShutdownAndExit, AShutdownThatNeverEndsStillExitsZeroAfterTheLimit) {
  log::CapturedLog log;
  FakeHost host;
  QuitFlag flag;
  concurrency::ManualClock clock;
  std::atomic<bool> release{false};
  ShutdownPlan plan;
  plan.host = &host;
  plan.flag = &flag;
  plan.clock = &clock;
  plan.shutdown_core = [&] {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  std::jthread quit([&] { shutdown_and_exit(plan); });
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::seconds(29));
  EXPECT_EQ(host.exit_count(), 0u);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(host.wait_exit(), 0);
  EXPECT_TRUE(log.contains("VANDU: shutdown did not finish in 30 s; exiting"));
  release = true;  // lets the stuck thread end before the test's objects go
  quit.join();
}

TEST(ShutdownAndExit, WithoutACoreItExitsAtOnce) {
  FakeHost host;
  QuitFlag flag;
  ShutdownPlan plan;
  plan.host = &host;
  plan.flag = &flag;
  shutdown_and_exit(plan);
  EXPECT_EQ(host.wait_exit(), 0);
}

}  // namespace
}  // namespace nuvex::app::shell
