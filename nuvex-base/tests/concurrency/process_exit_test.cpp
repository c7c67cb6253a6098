#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/memory_sink.hpp"

// What a detached task meets when the process ends while it still works. Each case runs in a
// process of its own ("threadsafe" death tests start the program again), where an exit handler
// registered before anything else runs after every static the case made has been destroyed.
namespace nuvex::concurrency {
namespace {

void read_the_clock_at_exit() {
  (void)steady_clock().now();
  const char line[] = "clock read\n";
  (void)!::write(STDERR_FILENO, line, sizeof line - 1);
}

TEST(ProcessExitDeathTest, TheSteadyClockCanStillBeReadAfterTheStaticsHaveGone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(read_the_clock_at_exit);
        (void)steady_clock().now();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "clock read");
}

std::shared_ptr<log::MemorySink>* exit_sink = nullptr;

void log_at_exit() {
  log::warn("nuvex_base::concurrency::test", "a line at the end");
  const bool kept = (*exit_sink)->contains("a line at the end");
  const char* line = kept ? "line kept\n" : "line lost\n";
  (void)!::write(STDERR_FILENO, line, 10);
}

TEST(ProcessExitDeathTest, TheLogStillTakesLinesAfterTheStaticsHaveGone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(log_at_exit);
        exit_sink = new std::shared_ptr<log::MemorySink>(std::make_shared<log::MemorySink>());
        log::add_sink(*exit_sink);
        log::set_filter(log::Filter::parse("warn").value());
        log::warn("nuvex_base::concurrency::test", "a line before");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "line kept");
}

// The task waits for a gate that opens as the process starts to end; whether it has ended is
// looked at by an exit handler that runs after the process has waited for its tasks.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened_changed;
  bool opened = false;
};
Gate* exit_gate = nullptr;
std::atomic<bool> task_done{false};

void open_the_gate() {
  {
    std::lock_guard lock(exit_gate->mutex);
    exit_gate->opened = true;
  }
  exit_gate->opened_changed.notify_all();
}

void look_at_the_task() {
  const char* line = task_done.load() ? "task ended\n" : "task works\n";
  (void)!::write(STDERR_FILENO, line, 11);
}

TEST(ProcessExitDeathTest, ATaskThatEndsAsTheProcessEndsIsAwaited) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(look_at_the_task);  // first, so it runs last
        exit_gate = new Gate;
        auto task = spawn_detached("nuvex-at-exit", "nuvex_base::concurrency::test", [] {
          std::unique_lock lock(exit_gate->mutex);
          exit_gate->opened_changed.wait(lock, [] { return exit_gate->opened; });
          task_done.store(true);
        });
        if (!task) std::abort();
        std::atexit(open_the_gate);  // after the task's start, so it runs before the process waits
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "task ended");
}

// A static made at its first use after the first task (as a TLS library or a table built on
// demand is): the exit handlers destroy it before the process's own wait for its tasks.
std::atomic<bool> late_static_gone{false};
Gate* late_static_watch = nullptr;

struct LateStatic {
  ~LateStatic() {
    {
      std::lock_guard lock(late_static_watch->mutex);
      late_static_gone.store(true);
    }
    late_static_watch->opened_changed.notify_all();
  }
};

void make_late_static() { static LateStatic made; }

// The task works on past the return of "main" until the static goes, or a quarter of a second
// at most (well within the grace), and then says whether the static was still there. It can
// only see it gone if the static was destroyed while the task worked.
TEST(ProcessExitDeathTest, TasksAwaitedOnReturnEndBeforeLaterStaticsGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        late_static_watch = new Gate;
        exit_gate = new Gate;
        {
          const AwaitTasksOnReturn awaited;
          auto task = spawn_detached("nuvex-at-exit", "nuvex_base::concurrency::test", [] {
            {
              std::unique_lock lock(exit_gate->mutex);
              exit_gate->opened_changed.wait(lock, [] { return exit_gate->opened; });
            }
            std::unique_lock lock(late_static_watch->mutex);
            late_static_watch->opened_changed.wait_for(lock, std::chrono::milliseconds(250),
                                                       [] { return late_static_gone.load(); });
            const char* line = late_static_gone.load() ? "static gone\n" : "static kept\n";
            (void)!::write(STDERR_FILENO, line, 12);
          });
          if (!task) std::abort();
          make_late_static();
          open_the_gate();  // "main" returns
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "static kept");
}

}  // namespace
}  // namespace nuvex::concurrency
