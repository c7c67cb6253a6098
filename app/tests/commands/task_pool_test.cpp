#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/commands/task_pool.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::app::commands {
namespace {

// A flag a task waits for, with a bound.
struct PoolGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;

  void open_it() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
  bool wait() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
  }
};

// The owner of a pool may free what its tasks use as soon as the pool is closed: the task still
// working when the close starts has finished by the time the close returns.
TEST(CommandTaskPool, CloseReturnsOnceTheRunningTaskHasFinished) {
  TaskPool pool("test-pool");
  PoolGate started;
  PoolGate closing;
  std::atomic<bool> finished{false};
  ASSERT_TRUE(pool.submit([&] {
    started.open_it();
    (void)closing.wait();
    finished = true;
  }));
  ASSERT_TRUE(started.wait());
  closing.open_it();
  pool.close();
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(pool.threads(), 0u);
}

TEST(CommandTaskPool, ATaskGivenAfterTheCloseIsRefused) {
  TaskPool pool("test-pool");
  pool.close();
  auto refused = pool.submit([] {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the task pool has closed");
  EXPECT_FALSE(pool.run([] { return 1; }));
}

// The last task that holds the pool's owner drops it, and so the pool, on the pool's own thread:
// the close joins the others and lets that thread end after its task.
TEST(CommandTaskPool, ATaskThatDropsItsPoolEndsWithoutJoiningItself) {
  auto pool = std::make_shared<TaskPool>("test-pool");
  std::weak_ptr<TaskPool> watched = pool;
  PoolGate released;
  std::atomic<bool> dropped{false};
  ASSERT_TRUE(pool->submit([&, held = pool]() mutable {
    (void)released.wait();
    held.reset();  // the last owner: the pool closes here
    dropped = true;
  }));
  pool.reset();
  released.open_it();
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return dropped.load(); }));
  EXPECT_TRUE(watched.expired());
}

// A thread that found no work for its idle time ends, and the next task is taken by a new one.
TEST(CommandTaskPool, AnIdleThreadEndsAndTheNextTaskGetsANewOne) {
  TaskPool pool("test-pool", std::chrono::milliseconds(1));
  ASSERT_TRUE(pool.run([] { return 0; }));
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return pool.threads() == 0; }));
  auto value = pool.run([] { return 7; });
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 7);
}

}  // namespace
}  // namespace nuvex::app::commands
