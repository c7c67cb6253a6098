#include <gtest/gtest.h>

#include "nuvex-core/manager/jobs/job_table.hpp"

namespace nuvex::core::manager::jobs {
namespace {

// A job value that is stored and handed back, never controlled.
RunningJob some_job() { return RunningJob{running_job::Engine{nullptr}}; }

TEST(JobTable, OneItemHasOneEntryAndEveryLaunchItsOwnGeneration) {
  JobTable table;
  const auto first = table.reserve("a");
  ASSERT_TRUE(first.has_value());
  EXPECT_NE(*first, kNoJob);
  EXPECT_FALSE(table.reserve("a").has_value()) << "a second start of a running item got an entry";
  const auto other = table.reserve("b");
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(*other, *first);

  ASSERT_TRUE(table.take("a").has_value());
  const auto again = table.reserve("a");
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(*again, *first) << "a relaunch reused the generation of the launch before it";
  EXPECT_EQ(table.ids(), (std::vector<std::string>{"a", "b"}));
}

// A launch that lost its entry (stopped, deleted or started again while it was being made) finds
// the next launch's entry, and must change nothing there.
TEST(JobTable, AStaleLaunchCannotTouchTheEntryOfTheNextLaunch) {
  JobTable table;
  const std::uint64_t stale = *table.reserve("a");
  ASSERT_TRUE(table.take("a", stale).has_value());
  const std::uint64_t current = *table.reserve("a");

  EXPECT_FALSE(table.install("a", stale, some_job()).has_value());
  EXPECT_FALSE(table.job("a").has_value());
  EXPECT_FALSE(table.take("a", stale).has_value());
  EXPECT_FALSE(table.take("a", kNoJob).has_value()) << "a settlement without a job removed an entry";
  EXPECT_TRUE(table.holds_launch("a", current));
  EXPECT_FALSE(table.holds_launch("a", stale));

  EXPECT_EQ(table.install("a", current, some_job()), std::optional<bool>(false));
  EXPECT_TRUE(table.job("a").has_value());
}

TEST(JobTable, APauseAskedWhileTheJobWasLaunchedComesBackWithTheInstall) {
  JobTable table;
  const std::uint64_t launch = *table.reserve("a");
  JobSlot* slot = table.find("a");
  ASSERT_NE(slot, nullptr);
  EXPECT_FALSE(slot->job.has_value());
  slot->pause_asked = true;
  EXPECT_EQ(table.install("a", launch, some_job()), std::optional<bool>(true));
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
