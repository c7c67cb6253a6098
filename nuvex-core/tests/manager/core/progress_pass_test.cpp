/*
 * Checks how progress passes turn the state of running jobs into events, item fields and speed
 * history, and how item details and trash restores read and change items. Each test builds a
 * StillCore, whose own tasks stand still, and then makes passes itself, either through
 * progress_task on a second manual clock or by calling publish_progress directly. Jobs are placed
 * in the running-jobs map by reserving and then installing them, so a pass finds them without a
 * real download. A listener must be subscribed before the step whose events it is to see.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/item_details.hpp"
#include "nuvex-core/manager/core/progress_task.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-core/tests/manager/jobs/support/live_job.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core {
namespace {

using engine::core::JobStatus;
using engine::core::SegmentView;
using engine::core::SegmentViewState;
using jobs::ConnectionRow;
using jobs::ConnectionState;
using jobs::testing::figures;
using jobs::testing::LiveJob;
using store::DownloadStatus;
using testing::CoreHome;
using testing::drain;

// A Core whose own background tasks run on a clock that never moves: its progress task makes
// its first pass at start (with nothing running) and then waits, so the test alone drives passes.
struct StillCore {
  // The home is declared before the Core, so its folder is still there when this struct lets go of
  // the Core.
  CoreHome home = CoreHome::make();
  concurrency::ManualClock& still = testing::lasting_clock();  // outlives the Core and its tasks
  std::shared_ptr<Core> core;

  explicit StillCore(const std::vector<store::DownloadItem>& items = {}) {
    {
      // The inner block closes this store before start_core opens the same home, so the items are
      // already written when the Core loads them.
      store::Store store = home.open_store();
      for (const auto& item : items) EXPECT_TRUE(store.upsert_download(item).has_value());
    }
    CoreOptions options = home.options();
    options.steady_clock = &still;
    auto started = start_core(options);
    // A constructor cannot use ASSERT to stop a test, so a failed start throws instead of going on
    // with an empty `core`.
    if (!started) throw std::runtime_error(started.error());
    core = *started;
    // The Core's own first passes have been made once its tasks wait for the second.
    EXPECT_TRUE(still.wait_blocked(testing::kClockTasks));
  }

  // Puts a running engine job over `live` in the running-jobs map under the item's id.
  std::uint64_t run(const std::string& id, const LiveJob& live) const {
    // Reserving comes first because the install must present the generation that the reservation
    // gave out. The caller gets the same number back and needs it to release the job later.
    auto generation = core->reserve_job(id);
    EXPECT_TRUE(generation.has_value());
    EXPECT_TRUE(core->install_job(id, *generation, live.running()));
    return generation.value_or(0);
  }
};

// An item that is never started for real: its folder is never made.
store::DownloadItem working_item(const std::string& id) {
  store::DownloadItem item = testing::plain_item(id, "/nonexistent/vandu-dl");
  item.status = DownloadStatus::paused;
  return item;
}

// Flattens the events, as one Progress event can carry entries for several jobs; progress_events
// below counts the events themselves.
std::vector<jobs::JobProgress> progress_entries(const std::vector<CoreEvent>& events) {
  std::vector<jobs::JobProgress> out;
  for (const CoreEvent& e : events) {
    if (const auto* p = std::get_if<event::Progress>(&e)) out.insert(out.end(), p->entries.begin(), p->entries.end());
  }
  return out;
}

std::size_t progress_events(const std::vector<CoreEvent>& events) {
  std::size_t n = 0;
  for (const CoreEvent& e : events) n += std::holds_alternative<event::Progress>(e) ? 1 : 0;
  return n;
}

TEST(ProgressTask, EightTicksGiveEightEventsAndFourSpeedSamples) {
  StillCore still({working_item("a")});
  LiveJob live;
  live.move_to(JobStatus::Transferring);
  live.set(figures(100, 1000, 64, 2));
  still.run("a", live);
  auto listener = still.core->subscribe();

  // This clock is separate from the one the Core's own tasks wait on, so advancing it cannot wake
  // them and add passes of their own.
  concurrency::ManualClock clock;
  const auto t0 = clock.now();
  // Declared after the clock and the listener, the jthread is destroyed before them: it asks for
  // the stop and joins while both still exist.
  std::jthread task([&](std::stop_token stop) { progress_task(still.core, clock, stop); });
  std::vector<CoreEvent> seen;
  for (int tick = 1; tick <= 8; ++tick) {
    // Once the task is blocked on the clock, its pass is complete and its event is sent, so the
    // drain below neither comes too early nor picks up the next pass.
    ASSERT_TRUE(clock.wait_blocked(1));
    auto got = drain(listener);
    EXPECT_EQ(progress_events(got), 1U) << "tick " << tick;
    seen.insert(seen.end(), got.begin(), got.end());
    // The last tick does not advance, so eight passes need seven steps: 7 x 250 ms = 1750 ms, and
    // no ninth pass begins.
    if (tick < 8) clock.advance(kProgressPeriod);
  }
  EXPECT_EQ(clock.now() - t0, std::chrono::milliseconds(1750));
  EXPECT_EQ(progress_events(seen), 8U);
  auto details = still.core->item_details("a");
  ASSERT_TRUE(details.has_value());
  // Speed is sampled on every second pass only, so 8 passes leave 4 samples, each the 64 set in
  // the figures above.
  EXPECT_EQ(details->speed_history, (std::vector<std::uint64_t>{64, 64, 64, 64}));
}

TEST(ProgressTask, NothingRunningSendsNothing) {
  StillCore still({working_item("a")});
  auto listener = still.core->subscribe();
  concurrency::ManualClock clock;
  std::jthread task([&](std::stop_token stop) { progress_task(still.core, clock, stop); });
  for (int tick = 1; tick <= 4; ++tick) {
    ASSERT_TRUE(clock.wait_blocked(1));
    clock.advance(kProgressPeriod);
  }
  // The fourth advance wakes the task once more, so this waits for a fifth pass to end before the
  // listener is checked.
  ASSERT_TRUE(clock.wait_blocked(1));
  EXPECT_TRUE(drain(listener).empty());
  EXPECT_TRUE(still.core->item_details("a")->speed_history.empty());
}

TEST(ProgressPass, HistoryKeepsTheNewest240AndOutlivesTheJob) {
  StillCore still({working_item("a")});
  LiveJob live;
  live.move_to(JobStatus::Transferring);
  const std::uint64_t generation = still.run("a", live);
  // Each pass carries its own number as the speed. Of the samples 0 to 299 the newest 240 stay, so
  // the oldest one left is 300 - 240 = 60.
  for (std::uint64_t pass = 0; pass < 300; ++pass) {
    live.set(figures(pass, 1000, pass, 1));
    still.core->publish_progress(true);
  }
  auto details = still.core->item_details("a");
  ASSERT_TRUE(details.has_value());
  ASSERT_EQ(details->speed_history.size(), kSpeedHistorySamples);
  EXPECT_EQ(details->speed_history.front(), 60U);
  EXPECT_EQ(details->speed_history.back(), 299U);

  // Releasing with the generation from the install takes the job away. The live progress goes with
  // it, while the history stays with the item.
  detail::members(*still.core).release_job("a", generation);
  auto after = still.core->item_details("a");
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->speed_history, details->speed_history);
  EXPECT_EQ(after->progress, std::nullopt);
}

TEST(ProgressPass, CopiesBytesKnownSizeAndOnlyTheLiveStatuses) {
  store::DownloadItem item = working_item("v");
  item.size = 7000;
  StillCore still({item});
  // The test and the installed job share this control, so what set_progress stores here is what
  // the next pass reads.
  auto control = std::make_shared<jobs::VideoJobControl>();
  auto generation = still.core->reserve_job("v");
  ASSERT_TRUE(generation.has_value());
  ASSERT_TRUE(still.core->install_job("v", *generation, jobs::RunningJob{jobs::running_job::Video{control}}));
  auto listener = still.core->subscribe();

  // A status the job's end records (paused) is not copied; no size leaves the item's.
  jobs::VideoProgress paused;
  paused.downloaded = 300;
  paused.status = DownloadStatus::paused;
  paused.fraction = 0.1;
  control->set_progress(paused);
  still.core->publish_progress(false);
  EXPECT_EQ(still.core->item("v")->status, DownloadStatus::paused);
  // The first report gives no total, so the 7000 stays; the second gives 8000, which replaces it.
  EXPECT_EQ(still.core->item("v")->size, 7000U);
  EXPECT_EQ(still.core->item("v")->downloaded, 300U);

  jobs::VideoProgress processing;
  processing.downloaded = 8000;
  processing.total = 8000;
  processing.status = DownloadStatus::processing;
  control->set_progress(processing);
  still.core->publish_progress(false);
  EXPECT_EQ(still.core->item("v")->status, DownloadStatus::processing);
  EXPECT_EQ(still.core->item("v")->size, 8000U);
  // Two passes were made and each sent one entry. The entry carries the fraction even when the
  // pass leaves the item's status alone.
  auto entries = progress_entries(drain(listener));
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].fraction, 0.1);
  EXPECT_EQ(entries[1].status, DownloadStatus::processing);
  EXPECT_TRUE(still.core->item_details("v")->speed_history.empty());  // never sampled
}

// A paused HTTP download of 3000 bytes in three segments, the first done.
constexpr const char* kThreeSegments =
    R"({"version":1,"kind":"http","url":"https://example.test/p.bin","final_url":null,)"
    R"("part_path":"/dl/p.bin.vandupart","final_path":"/dl/p.bin","total_size":3000,"etag":null,)"
    R"("last_modified":null,"resumable":true,)"
    R"("segments":[{"start":0,"pos":1000,"end":1000},{"start":1000,"pos":1500,"end":2000},{"start":2000,"pos":2000,"end":3000}],"media":null})";

TEST(ItemDetails, AnItemThatNeverRanHasNoLiveParts) {
  StillCore still({working_item("n")});
  auto details = still.core->item_details("n");
  ASSERT_TRUE(details.has_value());
  EXPECT_EQ(details->item.id, "n");
  EXPECT_TRUE(details->segments.empty());
  const std::string text = json::write_text(*details).value();
  // Only the first 8 characters and the tail are compared, so the item's own fields can change
  // without touching this test. Empty parts are written as [] or null and are not left out.
  EXPECT_EQ(text.substr(0, 8), R"({"item":)");
  EXPECT_NE(text.find(R"(},"segments":[],"progress":null,"speedHistory":[],"torrent":null})"), std::string::npos)
      << text;
  // An unknown id gives no details at all, unlike a known item that never ran, which gives a
  // record with empty parts.
  EXPECT_EQ(still.core->item_details("unknown"), std::nullopt);
}

TEST(ItemDetails, APausedItemShowsItsStoredSegmentsAndARunningOneItsLiveRows) {
  store::DownloadItem paused = working_item("p");
  auto resume = json::parse(kThreeSegments);
  ASSERT_TRUE(resume.has_value());
  paused.resume = *resume;
  StillCore still({paused, working_item("r")});

  auto stored = still.core->item_details("p");
  ASSERT_TRUE(stored.has_value());
  // Stored segments have no live connection, so their speed is 0. The first has pos 1000 equal to
  // end 1000 and is done; the second, halfway at 1500 of 2000, and the untouched third are both
  // idle.
  EXPECT_EQ(stored->segments, (std::vector<ConnectionRow>{{0, 1000, 1000, 0, ConnectionState::done},
                                                          {1000, 1500, 2000, 0, ConnectionState::idle},
                                                          {2000, 2000, 3000, 0, ConnectionState::idle}}));
  EXPECT_EQ(stored->progress, std::nullopt);

  LiveJob live;
  live.move_to(JobStatus::Transferring);
  jobs::testing::LiveFigures f = figures(150, 300, 20, 1);
  f.segments = {SegmentView{0, 100, 100, 0, SegmentViewState::Complete},
                SegmentView{100, 150, 300, 20, SegmentViewState::Downloading}};
  live.set(f);
  still.run("r", live);
  auto running = still.core->item_details("r");
  ASSERT_TRUE(running.has_value());
  // With a running job the rows come from its live segments: Complete becomes done, and
  // Downloading becomes active with its speed of 20.
  EXPECT_EQ(running->segments, (std::vector<ConnectionRow>{{0, 100, 100, 0, ConnectionState::done},
                                                           {100, 150, 300, 20, ConnectionState::active}}));
  ASSERT_TRUE(running->progress.has_value());
  EXPECT_EQ(running->progress->downloaded, 150U);
  // The stored item says paused; the details' progress takes its status from the transferring job.
  EXPECT_EQ(running->progress->status, DownloadStatus::downloading);
  EXPECT_EQ(running->torrent, std::nullopt);
}

TEST(RestoreItems, TakesItemsOutOfTheTrashWithEverythingElseKept) {
  store::DownloadItem trashed = working_item("t");
  trashed.trashed = true;
  trashed.queue_id = "main";
  trashed.position = 4;
  trashed.status = DownloadStatus::failed;
  store::DownloadItem kept = working_item("k");
  StillCore still({trashed, kept});
  // The expected records are read from the Core and only the trash flag is changed, so the
  // comparisons below cover all the other fields too.
  std::optional<store::DownloadItem> restored = still.core->item("t");
  std::optional<store::DownloadItem> unchanged = still.core->item("k");
  ASSERT_TRUE(restored && unchanged);
  ASSERT_TRUE(restored->trashed);
  restored->trashed = false;
  auto listener = still.core->subscribe();

  // Item k is not in the trash, yet it is announced like t, with its fields unchanged; the events
  // follow the order of the ids given.
  still.core->restore_items({"t", "k", "unknown"});

  EXPECT_EQ(still.core->item("t"), restored);
  EXPECT_EQ(still.core->item("k"), unchanged);
  auto events = drain(listener);
  ASSERT_EQ(events.size(), 2U);  // the unknown id announces nothing
  ASSERT_TRUE(std::holds_alternative<event::ItemUpdated>(events[0]));
  EXPECT_EQ(std::get<event::ItemUpdated>(events[0]).item, *restored);
  ASSERT_TRUE(std::holds_alternative<event::ItemUpdated>(events[1]));
  EXPECT_EQ(std::get<event::ItemUpdated>(events[1]).item, *unchanged);

  // Lets go of the Core and then reads the rows through a new store, which shows that the restore
  // was written and not just held in memory.
  still.core.reset();
  auto rows = still.home.open_store().load_downloads();
  ASSERT_TRUE(rows.has_value());
  // Without this flag the test would pass when no row with id t was loaded, since the checks in
  // the loop would not run.
  bool found = false;
  for (const auto& row : *rows) {
    if (row.id == "t") {
      found = true;
      EXPECT_FALSE(row.trashed);
      EXPECT_EQ(row.position, 4);
      EXPECT_EQ(row.status, DownloadStatus::failed);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace nuvex::core::manager::core
