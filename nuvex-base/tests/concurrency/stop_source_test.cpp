/*
 * Checks a stop signal that carries a reason and passes from parent to child. The first reason
 * stays unless a combine rule is given, a child's stop leaves its parent running, and waiters find
 * the reason already stored when the signal wakes them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/stop_source.hpp"

namespace nuvex::concurrency {
namespace {

enum class Why { pause, cancel, abort };

// Gets the stored reason and the new one and returns the one to keep: cancel stays, while another
// stored reason gives way to the new one.
Why cancel_sticks(std::optional<Why> stored, Why requested) {
  if (stored == Why::cancel) return Why::cancel;
  return requested;
}

TEST(StopSource, ReasonIsStoredBeforeTheSignalAndFirstReasonStays) {
  StopSource<Why> source;
  EXPECT_FALSE(source.reason());
  std::optional<Why> seen;
  std::jthread waiter([&] {
    wait_for_stop(source.token());
    seen = source.reason();
  });
  EXPECT_TRUE(source.request_stop(Why::pause));
  waiter.join();
  EXPECT_EQ(seen, Why::pause);
  // A later request returns false and, without a combine rule, changes nothing.
  EXPECT_FALSE(source.request_stop(Why::cancel));
  EXPECT_EQ(source.reason(), Why::pause);
}

TEST(StopSource, CombineRuleDecidesLaterReasons) {
  StopSource<Why> source(&cancel_sticks);
  source.request_stop(Why::pause);
  source.request_stop(Why::cancel);
  // The stored reason goes from pause to cancel, and the rule then keeps cancel against abort.
  source.request_stop(Why::abort);
  EXPECT_EQ(source.reason(), Why::cancel);
}

TEST(StopSource, ParentStopsChildButNotTheOtherWayRound) {
  StopSource<Why> job;
  StopSource<Why> transfer = job.child();
  StopSource<Why> worker = transfer.child();

  transfer.request_stop(Why::abort);
  EXPECT_TRUE(worker.stop_requested());
  EXPECT_FALSE(job.stop_requested());
  EXPECT_EQ(worker.reason(), Why::abort);

  StopSource<Why> other = job.child();
  job.request_stop(Why::pause);
  EXPECT_TRUE(other.stop_requested());
  EXPECT_EQ(other.reason(), Why::pause);
  // The transfer already had its own reason; the first one stays.
  EXPECT_EQ(transfer.reason(), Why::abort);

  // A child made after its parent stopped starts out stopped, with the parent's reason.
  StopSource<Why> late = job.child();
  EXPECT_TRUE(late.stop_requested());
  EXPECT_EQ(late.reason(), Why::pause);
}

TEST(StopSource, ConcurrentRequestsAndChildrenRaiseOnce) {
  StopSource<Why> job;
  std::vector<StopSource<Why>> children;
  std::atomic<int> raised{0};
  {
    // The inner block joins the four requesters before anything is checked. Children are made
    // meanwhile, so some may be created before the stop and some after; both kinds have to end up
    // stopped.
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        if (job.request_stop(Why::cancel)) ++raised;
      });
    }
    for (int i = 0; i < 8; ++i) children.push_back(job.child());
  }
  EXPECT_EQ(raised.load(), 1);
  for (auto& child : children) {
    EXPECT_TRUE(child.stop_requested());
    EXPECT_EQ(child.reason(), Why::cancel);
  }
}

}  // namespace
}  // namespace nuvex::concurrency
