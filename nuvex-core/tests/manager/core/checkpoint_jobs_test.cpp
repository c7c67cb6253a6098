#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/checkpoint_pace.hpp"
#include "nuvex-core/manager/core/checkpoint_task.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "support/core_fixture.hpp"
#include "support/queue_home.hpp"
#include "support/raw_sql.hpp"

namespace nuvex::core::manager::core {
namespace {

using testing::QueueHome;
using testing::RawSql;

// Counts every insert and update of a download row in the table `writes`.
void count_row_writes(RawSql& sql) {
  sql.exec("CREATE TABLE writes(n INTEGER);"
           "CREATE TRIGGER count_insert AFTER INSERT ON downloads BEGIN INSERT INTO writes VALUES(1); END;"
           "CREATE TRIGGER count_update AFTER UPDATE ON downloads BEGIN INSERT INTO writes VALUES(1); END;");
}

// The checkpoint numbers the held job's stored state records (1 .. n); none without a state.
std::optional<std::vector<std::uint32_t>> stored_checkpoints(QueueHome& q, const std::string& id) {
  auto rows = q.home.open_store().load_downloads();
  if (!rows) return std::nullopt;
  for (const store::DownloadItem& row : *rows) {
    if (row.id != id || !row.resume) continue;
    auto state = json::read_value<engine::records::ResumeState>(*row.resume);
    if (!state || !state->media) return std::nullopt;
    return state->media->completed;
  }
  return std::nullopt;
}

// Moves the clock one checkpoint period on and waits until every task has taken its ticks.
void checkpoint_tick(QueueHome& q) {
  q.clock.advance(kCheckpointPeriod);
  ASSERT_TRUE(q.clock.wait_blocked(testing::kClockTasks));
}

// The held job of item "a", started after the Core's first checkpoint (which found no job).
void start_held_job(QueueHome& q) {
  q.start({testing::held_item("a", q.home.dir.path())});
  ASSERT_TRUE(q.clock.wait_blocked(testing::kClockTasks));
  q.core->start_items({"a"});
  ASSERT_TRUE(q.held.wait_started(1));
}

TEST(CheckpointJobs, WithNothingRunningAndNothingChangedNoRowIsWritten) {
  QueueHome q;
  q.start({testing::held_item("a", q.home.dir.path())});
  ASSERT_TRUE(q.clock.wait_blocked(testing::kClockTasks));
  RawSql sql(q.home.data / "nuvex.db");
  count_row_writes(sql);
  q.core->checkpoint_jobs();
  checkpoint_tick(q);
  EXPECT_EQ(sql.number("SELECT COUNT(*) FROM writes"), 0);
}

TEST(CheckpointJobs, TheTaskStoresARunningJobsStateOncePerPeriod) {
  QueueHome q;
  ASSERT_NO_FATAL_FAILURE(start_held_job(q));
  EXPECT_EQ(stored_checkpoints(q, "a"), std::nullopt);
  checkpoint_tick(q);
  EXPECT_EQ(stored_checkpoints(q, "a"), (std::vector<std::uint32_t>{1}));
  checkpoint_tick(q);
  EXPECT_EQ(stored_checkpoints(q, "a"), (std::vector<std::uint32_t>{1, 2}));
  // The harness's command and the shutdown run it directly, besides the task.
  q.core->checkpoint_jobs();
  EXPECT_EQ(stored_checkpoints(q, "a"), (std::vector<std::uint32_t>{1, 2, 3}));
}

// A job launched just after one of the Core's checkpoints: its first bytes are stored at the next
// tick of the task, not at the Core's next period (a kill then cost up to 4 s of its transfer).
TEST(CheckpointJobs, AJobsFirstBytesAreStoredWithinATickAndItsStatesComeEveryPeriod) {
  QueueHome q;
  ASSERT_NO_FATAL_FAILURE(start_held_job(q));
  const std::string url = "https://example.test/a.mpd";
  // A quarter second a step (the progress pass's period), so the pass that copies the job's bytes
  // into its item runs before the checkpoint tick that follows it.
  const auto step = [&] {
    q.clock.advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(q.clock.wait_blocked(testing::kClockTasks));
  };
  step();
  step();  // 0.5 s: the task has seen the job, with no bytes yet
  EXPECT_EQ(stored_checkpoints(q, "a"), std::nullopt);
  q.held.set_downloaded(url, 64 * 1024);
  step();  // 0.75 s: the progress pass copies the bytes into the item
  step();  // 1 s: the task stores them
  EXPECT_EQ(stored_checkpoints(q, "a"), (std::vector<std::uint32_t>{1}));
  // Then one state a period, counted from that one.
  for (int i = 0; i < 7; ++i) {
    step();
    EXPECT_EQ(stored_checkpoints(q, "a"), (std::vector<std::uint32_t>{1})) << i;
  }
  step();  // 3 s
  EXPECT_EQ(stored_checkpoints(q, "a"), (std::vector<std::uint32_t>{1, 2}));
}

TEST(CheckpointJobs, AFailedWriteIsLoggedOncePerRunAndTheNextRunStoresTheLatestState) {
  QueueHome q;
  q.start({testing::held_item("a", q.home.dir.path())});
  q.core->start_items({"a"});
  ASSERT_TRUE(q.held.wait_started(1));
  q.core->checkpoint_jobs();  // the row exists now; the trigger refuses its updates
  RawSql sql(q.home.data / "nuvex.db");
  sql.exec("CREATE TRIGGER refuse BEFORE UPDATE ON downloads BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  log::CapturedLog log;
  q.core->checkpoint_jobs();
  q.core->checkpoint_jobs();
  log::flush();
  const auto lines = log.sink().lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("checkpoint failed: ") != std::string::npos; }),
            2);
  EXPECT_TRUE(log.contains("refused"));
  EXPECT_EQ(stored_checkpoints(q, "a"), (std::vector<std::uint32_t>{1}));
  sql.exec("DROP TRIGGER refuse;");
  q.core->checkpoint_jobs();
  EXPECT_EQ(stored_checkpoints(q, "a"), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

// Items are deleted for good while checkpoints of their jobs run without pause: a checkpoint that
// copied an item before its deletion must not write its row back after it.
TEST(CheckpointJobs, AnItemDeletedDuringCheckpointsNeverComesBack) {
  constexpr int kItems = 1000;
  QueueHome q;
  std::vector<store::DownloadItem> items;
  for (int i = 0; i < kItems; ++i) items.push_back(testing::held_item("d" + std::to_string(i), q.home.dir.path()));
  q.start(items);
  std::atomic<bool> done{false};
  std::thread checkpoints([&] {
    while (!done.load()) q.core->checkpoint_jobs();
  });
  for (int i = 0; i < kItems; ++i) {
    const std::string id = "d" + std::to_string(i);
    ASSERT_TRUE(detail::members(*q.core).start_item(id).has_value()) << id;
    ASSERT_TRUE(q.core->delete_items({id}, false, true).has_value()) << id;
  }
  done.store(true);
  checkpoints.join();
  q.core->checkpoint_jobs();
  auto rows = q.home.open_store().load_downloads();
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->empty()) << rows->size() << " rows came back, the first " << rows->front().id;
}

TEST(BackgroundTasks, AnIdleCorePublishesNoProgressWhileTheClockTasksKeepTheirPeriods) {
  QueueHome q;
  q.start({testing::held_item("a", q.home.dir.path())});
  ASSERT_TRUE(q.clock.wait_blocked(testing::kClockTasks));
  auto listener = q.core->subscribe();
  RawSql sql(q.home.data / "nuvex.db");
  count_row_writes(sql);
  checkpoint_tick(q);
  checkpoint_tick(q);
  const auto types = testing::types_of(testing::drain(listener));
  EXPECT_EQ(std::count(types.begin(), types.end(), "progress"), 0);
  EXPECT_EQ(sql.number("SELECT COUNT(*) FROM writes"), 0);
}

}  // namespace
}  // namespace nuvex::core::manager::core
