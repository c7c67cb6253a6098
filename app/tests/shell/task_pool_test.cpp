/*
 * Runs a task that throws and then an ordinary one on the same pool, and checks that the exception
 * ends up in the log instead of ending the process or stopping later work.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "app/shell/task_pool.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::app::shell {
namespace {

TEST(TaskPool, ATaskThatThrowsLeavesAPanicLineWithABacktraceAndThePoolRunsOn) {
  log::CapturedLog log;
  std::atomic<bool> later_ran{false};
  {
    // The pool lives in its own block because the checks below need both tasks finished, and
    // leaving the block destroys it. The log and the flag are declared outside, so they outlive
    // the tasks that use them.
    TaskPool pool(1);
    pool.spawn("thrower", [] { throw std::runtime_error("boom"); });
    pool.spawn("later", [&] { later_ran = true; });
  }
  EXPECT_TRUE(later_ran.load());
  bool found = false;
  for (const auto& line : log.sink().lines()) {
    if (line.starts_with("VANDU: panic: task thrower threw: boom\n")) {
      found = true;
      EXPECT_NE(line.find("\n 0# "), std::string::npos) << "a numbered backtrace follows:\n" << line;
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace nuvex::app::shell
