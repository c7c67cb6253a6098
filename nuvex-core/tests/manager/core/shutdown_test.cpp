#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "support/core_fixture.hpp"
#include "support/queue_home.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using store::DownloadStatus;
using testing::QueueHome;

std::uintmax_t wal_size(const fs::path& data) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(data / "nuvex.db-wal", ec);
  return ec ? 0 : size;
}

bool ended(std::future<void>& done) { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

// Moves the clock 100 ms on each time the shutdown sleeps (besides the `idle` waiters), until it
// ends; false when it has not ended after the 20 sleeps its wait may take.
bool step_through(QueueHome& q, std::future<void>& done, std::size_t idle) {
  for (int sleep = 0; sleep <= 20; ++sleep) {
    while (!ended(done) && !q.clock.wait_blocked(idle + 1, std::chrono::milliseconds(10))) {
    }
    if (ended(done)) return true;
    q.clock.advance(std::chrono::milliseconds(100));
  }
  return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

TEST(Shutdown, WithoutJobsItReturnsWithoutWaitingAndFoldsTheLog) {
  QueueHome q;
  q.start({testing::held_item("a", q.home.dir.path())});
  ASSERT_TRUE(detail::members(*q.core).set_item_file_name("a", "changed.mp4"));  // a row in the log
  ASSERT_GT(wal_size(q.home.data), 0U);
  // The clock never moves: a wait would never end.
  auto done = std::async(std::launch::async, [&] { q.core->shutdown(); });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(wal_size(q.home.data), 0U);
  EXPECT_TRUE(detail::members(*q.core).shutting_down());
}

TEST(Shutdown, AJobThatIgnoresThePauseEndsTheWaitAfterTheTwentiethSleepAndTheSecondCheckpointStoresIt) {
  QueueHome q;
  q.start({testing::held_item("a", q.home.dir.path())});
  q.core->start_items({"a"});
  ASSERT_TRUE(q.held.wait_started(1));
  q.held.ignore_pauses(true);
  const std::size_t idle_waiters = q.clock.blocked();  // the scheduler's wait
  auto done = std::async(std::launch::async, [&] { q.core->shutdown(); });
  for (int sleep = 1; sleep <= 20; ++sleep) {
    ASSERT_TRUE(q.clock.wait_blocked(idle_waiters + 1)) << "sleep " << sleep;
    ASSERT_FALSE(ended(done)) << "ended before sleep " << sleep;
    q.clock.advance(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(q.held.running(), 1U);  // left running
  EXPECT_TRUE(q.core->running_job("a"));
  EXPECT_FALSE(q.home.keep_awake->is_on());

  // Each checkpoint asked the job once. The checkpoint task's 2 s tick falls on the twentieth
  // sleep and may run beside the second checkpoint, so the row holds the second or the third answer.
  auto rows = q.home.open_store().load_downloads();
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->front().resume);
  auto state = json::read_value<engine::records::ResumeState>(*rows->front().resume);
  ASSERT_TRUE(state) << state.error().message();
  ASSERT_TRUE(state->media);
  const std::vector<std::uint32_t> second{1, 2};
  const std::vector<std::uint32_t> third{1, 2, 3};
  EXPECT_TRUE(state->media->completed == second || state->media->completed == third);
}

TEST(Shutdown, NothingStartsOnceItHasBegun) {
  QueueHome q;
  q.start({testing::queued_item("a", "q", 1, q.home.dir.path()), testing::queued_item("b", "q", 2, q.home.dir.path()),
           testing::held_item("c", q.home.dir.path())},
          {testing::plain_queue("q", 1)});
  q.core->start_queue("q");
  ASSERT_TRUE(q.held.wait_started(1));
  const std::size_t idle_waiters = q.clock.blocked();
  auto done = std::async(std::launch::async, [&] { q.core->shutdown(); });
  // The job pauses at once, and its end is recorded without the clock moving: its paused row is
  // waited for before the shutdown's sleeps pass, which a loaded machine could otherwise let pass
  // before the job's thread has run.
  ASSERT_TRUE(nuvex::testing::fixtures::eventually(
      [&] { return q.core->item("a")->status == DownloadStatus::paused; }, std::chrono::seconds(60)));
  ASSERT_TRUE(step_through(q, done, idle_waiters));
  EXPECT_EQ(q.core->item("a")->status, DownloadStatus::paused);
  // The pump, the scheduler's tick and item starts launch nothing: the items wait, queued.
  q.core->pump_queues();
  q.tick();
  ASSERT_TRUE(q.clock.wait_blocked(testing::kClockTasks));  // the tick has run
  q.core->start_items({"c"});
  EXPECT_EQ(detail::members(*q.core).start_item("c").has_value(), true);
  EXPECT_EQ(q.core->item("b")->status, DownloadStatus::queued);
  EXPECT_EQ(q.core->item("c")->status, DownloadStatus::queued);
  EXPECT_EQ(q.held.started().size(), 1U);
  EXPECT_FALSE(q.core->running_job("b"));
  EXPECT_FALSE(q.core->running_job("c"));
}

}  // namespace
}  // namespace nuvex::core::manager::core
