/*
 * Checks how a running Core settles the end-of-job messages sent to it, by watching the events it
 * broadcasts. Settling is asynchronous, so a test sends a message, waits for an event that the
 * settling causes, and only then reads the item, the store or the keep-awake record. Messages are
 * settled in the order sent, which the barrier helper relies on. A message can carry the
 * generation that reserve_job returned, which ties it to one launch of the job. The last test
 * covers the other way in, items found as processing when the Core starts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/settings/stored_text.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core {
namespace {

using store::DownloadItem;
using store::DownloadStatus;
using testing::CoreHome;

// The generation names the job entry that the end belongs to, and tests that reserve no job leave
// it out. The ASSERT returns from this helper only and does not stop the calling test.
void send(Core& core, std::string id, JobEnd end, std::optional<std::uint64_t> generation = std::nullopt) {
  ASSERT_TRUE(
      detail::members(core).finished_sender().send(JobFinished{std::move(id), std::move(end), generation}).has_value());
}

// A message whose settling is seen (an itemUpdated of `barrier`): every message sent before it
// has been settled once it is.
void settle_barrier(Core& core, concurrency::BroadcastReceiver<CoreEvent>& listener, std::vector<CoreEvent>& seen) {
  // The Core must hold an item with the id "barrier": an end for an unknown id sends no event, and
  // the wait below would fail.
  send(core, "barrier", job_end::Paused{});
  while (true) {
    // Updates of other items are gathered in `seen` along the way, so the caller can check
    // afterwards what came before the barrier.
    ASSERT_TRUE(testing::wait_for_event(listener, "itemUpdated", seen));
    if (std::get<event::ItemUpdated>(seen.back()).item.id == "barrier") return;
  }
}

// Writes default settings, changed only in the sound switch, straight to the store. It is called
// ahead of start_with, so they are in place when the Core starts.
void store_sounds(const CoreHome& home, bool enabled) {
  settings::Settings s = settings::Settings::defaults(settings::fixed_download_dir(home.dir.path()));
  s.sounds.enabled = enabled;
  auto text = settings::to_stored_text(s, *home.protection);
  ASSERT_TRUE(text);
  ASSERT_TRUE(home.open_store().put_setting("settings", *text));
}

TEST(JobFinished, CompletedGoesProcessingThenCompletedWithSoundBeforeEvent) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({testing::plain_item("a", home.dir.path())});
  auto listener = core->subscribe();
  send(*core, "a", job_end::Completed{home.dir.path() / "sub" / "final.bin", 42});
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "completed", seen));
  // One completion makes two updates, first for processing and then for completed, before the
  // sound and the final event. The wait ends at "completed", so later events are not looked at.
  EXPECT_EQ(testing::types_of(seen), (std::vector<std::string>{"itemUpdated", "itemUpdated", "playSound", "completed"}));
  EXPECT_EQ(std::get<event::ItemUpdated>(seen[0]).item.status, DownloadStatus::processing);
  EXPECT_EQ(std::get<event::PlaySound>(seen[2]).kind, "complete");
  const DownloadItem& done = std::get<event::Completed>(seen[3]).item;
  EXPECT_EQ(done.status, DownloadStatus::completed);
  // Name and folder come from the path in the message, not from the item: "sub/final.bin" gives
  // "final.bin" in "sub", though the item started in the home directory.
  EXPECT_EQ(done.file_name, "final.bin");
  EXPECT_EQ(done.save_dir, home.dir.path() / "sub");
  EXPECT_EQ(done.size, 42U);
  EXPECT_TRUE(done.finished_at);
}

TEST(JobFinished, FailedPlaysFailedSoundThenFailedEvent) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({testing::plain_item("a", home.dir.path())});
  auto listener = core->subscribe();
  send(*core, "a", job_end::Failed{"Server error", std::nullopt, false});
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "failed", seen));
  // A failure has a single update, since no processing step comes before it.
  EXPECT_EQ(testing::types_of(seen), (std::vector<std::string>{"itemUpdated", "playSound", "failed"}));
  EXPECT_EQ(std::get<event::PlaySound>(seen[1]).kind, "failed");
  EXPECT_EQ(std::get<event::Failed>(seen[2]).item.error, "Server error");
  EXPECT_EQ(std::get<event::Failed>(seen[2]).item.resumable, false);
}

TEST(JobFinished, SoundsOffPlayNothing) {
  CoreHome home = CoreHome::make();
  store_sounds(home, false);
  auto core = home.start_with({testing::plain_item("a", home.dir.path()), testing::plain_item("b", home.dir.path())});
  auto listener = core->subscribe();
  send(*core, "a", job_end::Completed{home.dir.path() / "a.bin", 1});
  send(*core, "b", job_end::Failed{"x", std::nullopt, std::nullopt});
  std::vector<CoreEvent> seen;
  // One wait covers both ends: b is settled after a, and a sound would come ahead of its own final
  // event, so either sound would already be in `seen`.
  ASSERT_TRUE(testing::wait_for_event(listener, "failed", seen));
  for (const std::string& type : testing::types_of(seen)) EXPECT_NE(type, "playSound");
}

TEST(JobFinished, StoppedLeavesItemAndWritesRowAgain) {
  CoreHome home = CoreHome::make();
  DownloadItem a = testing::plain_item("a", home.dir.path());
  // Differs from the status a pause would set, so a stop handled like a pause would show.
  a.status = DownloadStatus::failed;
  auto core = home.start_with({a, testing::plain_item("barrier", home.dir.path())});
  ASSERT_TRUE(home.open_store().delete_download("a"));  // the row is gone behind the Core's back
  auto listener = core->subscribe();
  send(*core, "a", job_end::Stopped{});
  std::vector<CoreEvent> seen;
  // A stop sends no event that could be waited for, so the barrier tells when it has been settled.
  settle_barrier(*core, listener, seen);
  EXPECT_EQ(seen.size(), 1U);  // only the barrier's
  EXPECT_EQ(core->item("a")->status, DownloadStatus::failed);
  auto rows = home.open_store().load_downloads();
  ASSERT_TRUE(rows);
  // The row of "a" is back beside the barrier's: settling the stop wrote the item from memory
  // again.
  EXPECT_EQ(rows->size(), 2U);
}

TEST(JobFinished, UnknownIdDropsEntryAndUpdatesKeepAwakeWithoutEvents) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({testing::plain_item("barrier", home.dir.path())});
  auto generation = core->reserve_job("ghost");
  ASSERT_TRUE(generation);
  // Makes the first recorded call, a true, because the entry reserved for "ghost" counts as
  // running although no item has that id.
  detail::members(*core).update_keep_awake();
  auto listener = core->subscribe();
  send(*core, "ghost", job_end::Failed{"gone", std::nullopt, std::nullopt}, generation);
  std::vector<CoreEvent> seen;
  settle_barrier(*core, listener, seen);
  EXPECT_EQ(testing::types_of(seen), std::vector<std::string>{"itemUpdated"});
  // The true comes from the direct call above, the first false from ghost's end and the second
  // from the barrier's. Each end reports the state again even when it has not changed.
  EXPECT_EQ(home.keep_awake->calls(), (std::vector<bool>{true, false, false}));  // the barrier's end too
  // reserve_job refuses an id that still has an entry, so success here shows the release.
  EXPECT_TRUE(core->reserve_job("ghost"));  // the entry went
}

TEST(JobFinished, KeepAwakeStaysOnWhileAnotherJobRuns) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({testing::plain_item("a", home.dir.path()), testing::plain_item("b", home.dir.path())});
  auto ga = core->reserve_job("a");
  auto gb = core->reserve_job("b");
  ASSERT_TRUE(ga && gb);
  EXPECT_EQ(core->running_job_count(), 2u);
  detail::members(*core).update_keep_awake();
  auto listener = core->subscribe();
  send(*core, "a", job_end::Paused{}, ga);
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "itemUpdated", seen));
  // Read right after the event with no further wait, which holds only if keep-awake is updated
  // before the item's event goes out.
  EXPECT_TRUE(home.keep_awake->is_on());
  EXPECT_EQ(core->running_job_count(), 1u);  // the entry goes before the item's event
  send(*core, "b", job_end::Paused{}, gb);
  ASSERT_TRUE(testing::wait_for_event(listener, "itemUpdated", seen));
  // The second true is from the end of "a", reported while "b" still ran. Only the end of "b"
  // leaves no entry and gives false.
  EXPECT_EQ(home.keep_awake->calls(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(core->running_job_count(), 0u);
}

TEST(JobFinished, AnEndOfAnOlderLaunchLeavesTheNewEntry) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({testing::plain_item("a", home.dir.path())});
  auto first = core->reserve_job("a");
  ASSERT_TRUE(first);
  detail::members(*core).release_job("a", *first);
  auto second = core->reserve_job("a");
  ASSERT_TRUE(second);
  auto listener = core->subscribe();
  // Carries the first launch's generation while the entry belongs to the second, so it must not
  // release that entry.
  send(*core, "a", job_end::Stopped{}, first);
  // The stop before it makes no event, so the update from this pause shows that both were settled.
  // With kNoJob it must leave the entry alone too.
  send(*core, "a", job_end::Paused{}, kNoJob);
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "itemUpdated", seen));
  EXPECT_FALSE(core->reserve_job("a"));  // the second launch's entry is still there
}

TEST(JobFinished, TwoEndsAreSettledInOrder) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({testing::plain_item("a", home.dir.path()), testing::plain_item("b", home.dir.path())});
  auto listener = core->subscribe();
  send(*core, "a", job_end::Completed{home.dir.path() / "a.bin", 1});
  send(*core, "b", job_end::Failed{"x", std::nullopt, std::nullopt});
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "failed", seen));
  std::vector<std::string> order;
  for (const CoreEvent& e : seen) {
    if (const auto* u = std::get_if<event::ItemUpdated>(&e)) order.push_back(u->item.id);
  }
  // "a" appears twice, for processing and completed, and "b" once. Settling the two side by side
  // could give a, b, a.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a", "b"}));
  EXPECT_EQ(core->item("a")->status, DownloadStatus::completed);
}

// A previous run stopped while the finished file was being checked: with the file in place the
// item is settled as completed at start; without it, paused.
TEST(JobFinished, ProcessingAtStartCompletesWhenTheFileIsInPlace) {
  CoreHome home = CoreHome::make();
  // The size on disk decides as well as the presence of the file. "there" has 5 bytes for a size
  // of 5 and completes; "gone" has no file, and "short" has 3 bytes of 9, so both are paused.
  DownloadItem there = testing::plain_item("there", home.dir.path());
  there.status = DownloadStatus::processing;
  there.size = 5;
  std::ofstream(home.dir.path() / "there.bin") << "12345";
  DownloadItem gone = testing::plain_item("gone", home.dir.path());
  gone.status = DownloadStatus::processing;
  gone.size = 5;
  DownloadItem short_file = testing::plain_item("short", home.dir.path());
  short_file.status = DownloadStatus::processing;
  short_file.size = 9;
  std::ofstream(home.dir.path() / "short.bin") << "123";
  {
    // The block closes this store before the Core is started on the same home.
    store::Store store = home.open_store();
    for (const auto& item : {there, gone, short_file}) ASSERT_TRUE(store.upsert_download(item));
  }
  auto started = start_core(home.options());
  ASSERT_TRUE(started);
  auto core = *started;
  // Read without waiting: the two paused items are settled by the time start_core returns, while
  // the completion of "there" may come later and is polled for below.
  EXPECT_EQ(core->item("gone")->status, DownloadStatus::paused);
  EXPECT_EQ(core->item("short")->status, DownloadStatus::paused);
  store::Store store = home.open_store();
  auto stored_status = [&](std::string_view id) {
    auto rows = store.load_downloads();
    for (const DownloadItem& row : rows ? *rows : std::vector<DownloadItem>{}) {
      if (row.id == id) return row.status;
    }
    // Also the answer when the row is missing or the load fails. No check here expects idle, so it
    // cannot pass for a real result.
    return DownloadStatus::idle;
  };
  // Polls the store because no listener could subscribe before the start, so the event may already
  // have gone by.
  ASSERT_TRUE(nuvex::testing::fixtures::eventually([&] { return stored_status("there") == DownloadStatus::completed; }));
  EXPECT_EQ(core->item("there")->status, DownloadStatus::completed);
  EXPECT_EQ(stored_status("gone"), DownloadStatus::paused);
  EXPECT_EQ(stored_status("short"), DownloadStatus::paused);
}

}  // namespace
}  // namespace nuvex::core::manager::core
