/*
 * Tests starting, stopping, editing, ordering, filling and pumping of queues, and the editing of
 * categories, on a Core built by QueueHome. Its jobs are held: a started one stays running until
 * the test releases it by URL, after which its item ends as failed, so a test decides when a place
 * in a queue is taken or freed. Starting a queue marks its items queued and fills the free places
 * by position; places freed later are filled at the next tick. Results are read from the Core,
 * from the events sent to a listener and, where saving matters, from the store opened again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "support/queue_home.hpp"
#include "support/raw_sql.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core {
namespace {

using store::DownloadItem;
using store::DownloadStatus;
using S = store::DownloadStatus;
using testing::QueueHome;
namespace fixtures = nuvex::testing::fixtures;

// Accepts exactly 32 lowercase hex digits; an uppercase digit or a dash fails.
bool is_id(const std::string& id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The result points into the list passed in. With a temporary list it is valid only until the end
// of that full expression, so callers use it or copy the queue at once. Null means that no queue
// has the id.
const store::Queue* find_queue(const std::vector<store::Queue>& queues, const std::string& id) {
  auto it = std::find_if(queues.begin(), queues.end(), [&](const store::Queue& q) { return q.id == id; });
  return it == queues.end() ? nullptr : &*it;
}

// The statuses each item was announced with, in order.
std::map<std::string, std::vector<DownloadStatus>> announced(const std::vector<CoreEvent>& events) {
  // The map is sorted by id, so the order of announcements between different items is lost; a test
  // that needs that order has to walk the events itself.
  std::map<std::string, std::vector<DownloadStatus>> out;
  for (const CoreEvent& e : events) {
    if (const auto* u = std::get_if<event::ItemUpdated>(&e)) out[u->item.id].push_back(u->item.status);
  }
  return out;
}

// Has to give the same URL as the fixture's items, because the held jobs are listed and released
// by URL.
std::string url_of(const std::string& id) { return "https://example.test/" + id + ".mpd"; }

struct StartCase {
  const char* name;
  bool retry_failed;
  std::vector<DownloadStatus> statuses;  // of items q0, q1, ...
  std::vector<std::string> made_queued;
  bool finished;  // nothing to download
};

class QueueStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(QueueStart, MakesStartableItemsQueuedOrFinishesAtOnce) {
  const StartCase& c = GetParam();
  QueueHome q;
  std::vector<DownloadItem> items;
  for (std::size_t i = 0; i < c.statuses.size(); ++i) {
    items.push_back(testing::queued_item("q" + std::to_string(i), "q", static_cast<std::int64_t>(i + 1), q.home.dir.path()));
    // The statuses are set before the Core starts, so it loads the items as if an earlier session
    // had left them that way.
    items.back().status = c.statuses[i];
  }
  store::Queue queue = testing::plain_queue("q", 1);
  queue.schedule.retry_failed = c.retry_failed;
  // A finish action is set so that the test can show it is not carried out when a queue ends at
  // once for lack of work.
  queue.schedule.on_complete = store::PostAction{store::post::Exit{}};
  q.start(items, {queue});
  log::CapturedLog captured;
  auto listener = q.core->subscribe();
  q.core->start_queue("q");
  const std::vector<CoreEvent> events = testing::drain(listener);
  std::vector<std::string> queued;
  for (const auto& [id, statuses] : announced(events)) {
    // Only the first announced status counts, as an item can be started right after it was queued
    // and then be announced again with another status.
    if (!statuses.empty() && statuses.front() == S::queued) queued.push_back(id);
  }
  EXPECT_EQ(queued, c.made_queued);
  const auto types = testing::types_of(events);
  const bool finished_event = std::find(types.begin(), types.end(), "queueFinished") != types.end();
  EXPECT_EQ(finished_event, c.finished);
  EXPECT_EQ(captured.contains("queue has nothing to download"), c.finished);
  // A queue that finishes at once is not left running, so this flag is the opposite of the case's
  // `finished`.
  EXPECT_EQ(find_queue(q.core->queues(), "q")->running, !c.finished);
  // No finish action: nothing asks the program to exit.
  EXPECT_EQ(std::find(types.begin(), types.end(), "exitRequested"), types.end());
  if (c.finished) {
    for (const CoreEvent& e : events) {
      if (const auto* f = std::get_if<event::QueueFinished>(&e)) {
        EXPECT_EQ(f->queue_id, "q");
        EXPECT_EQ(f->name, "Queue q");
      }
    }
  }
}

// Completed items are never queued again. In FailedRetried only q0 is, since retry_failed covers
// failed items alone; without that flag the same two items leave nothing to do.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueStart,
    ::testing::Values(StartCase{"AllCompleted", false, {S::completed, S::completed}, {}, true},
                      StartCase{"FailedStayWithoutRetry", false, {S::failed, S::completed}, {}, true},
                      StartCase{"FailedRetried", true, {S::failed, S::completed}, {"q0"}, false},
                      StartCase{"IdleAndPaused", false, {S::idle, S::paused, S::completed}, {"q0", "q1"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The queue runs before its items are queued, so a pump of the scheduler in between must find
// the lowest positions queued first.
TEST(QueueStartOrder, ItemsAreQueuedInPositionOrder) {
  QueueHome q;
  // By id the order would be a, m, z, so the expected z, a, m can only come from the positions.
  q.start({testing::queued_item("z", "q", 1, q.home.dir.path()), testing::queued_item("a", "q", 2, q.home.dir.path()),
           testing::queued_item("m", "q", 3, q.home.dir.path())},
          {testing::plain_queue("q", 1)});
  auto listener = q.core->subscribe();
  q.core->start_queue("q");
  std::vector<std::string> queued;
  for (const CoreEvent& e : testing::drain(listener)) {
    if (const auto* u = std::get_if<event::ItemUpdated>(&e); u != nullptr && u->item.status == S::queued) {
      queued.push_back(u->item.id);
    }
  }
  EXPECT_EQ(queued, (std::vector<std::string>{"z", "a", "m"}));
}

TEST(QueueStop, PausesActiveItemsAndIdlesQueuedOnes) {
  QueueHome q;
  q.start({testing::queued_item("a", "q", 1, q.home.dir.path()), testing::queued_item("b", "q", 2, q.home.dir.path())},
          {testing::plain_queue("q", 1)});
  q.core->start_queue("q");
  // The queue has one place: a takes it and b stays queued, which gives the stop one item of each
  // kind.
  ASSERT_TRUE(q.held.wait_started(1));
  EXPECT_EQ(q.held.started(), std::vector<std::string>{url_of("a")});
  ASSERT_EQ(q.core->item("b")->status, S::queued);
  q.core->stop_queue("q");
  EXPECT_EQ(q.core->item("b")->status, S::idle);
  // The queued item is idle as soon as stop_queue returns, but the active one has a job to wind
  // down, so its paused status has to be waited for.
  EXPECT_TRUE(fixtures::eventually([&] { return q.core->item("a")->status == S::paused; }));
  EXPECT_FALSE(find_queue(q.core->queues(), "q")->running);
}

struct UpsertCase {
  const char* name;
  // An empty id asks for a new queue; any other id names the one to replace.
  std::string id;
  std::uint32_t max_concurrent;
  std::uint32_t stored_max;
};

class QueueUpsert : public ::testing::TestWithParam<UpsertCase> {};

TEST_P(QueueUpsert, GivesIdsClampsPlacesAndKeepsTheCoresFlags) {
  const UpsertCase& c = GetParam();
  QueueHome q;
  q.start({});
  store::Queue queue = testing::plain_queue(c.id, c.max_concurrent);
  queue.builtin = true;  // only the Core decides these
  queue.running = true;
  queue.position = 7;
  const std::size_t before = q.core->queues().size();
  auto listener = q.core->subscribe();
  std::vector<store::Queue> list = q.core->upsert_queue(queue);
  // A new queue comes last in the returned list. `stored` refers into `list`, so the list has to
  // outlive it.
  const store::Queue& stored = c.id.empty() ? list.back() : *find_queue(list, c.id);
  EXPECT_EQ(stored.max_concurrent, c.stored_max);
  if (c.id.empty()) {
    EXPECT_TRUE(is_id(stored.id)) << stored.id;
    // A new queue is placed after those already there and the 7 it was given is ignored; the main
    // queue takes the 7.
    EXPECT_EQ(stored.position, static_cast<std::int64_t>(before));
    EXPECT_EQ(list.size(), before + 1);
    EXPECT_FALSE(stored.builtin);  // whatever it was given
    EXPECT_FALSE(stored.running);
  } else {
    EXPECT_EQ(list.size(), before);
    EXPECT_TRUE(stored.builtin);    // main is built in
    EXPECT_FALSE(stored.running);   // and not running
    EXPECT_EQ(stored.position, 7);
  }
  EXPECT_EQ(testing::types_of(testing::drain(listener)), std::vector<std::string>{"queuesChanged"});
  auto rows = q.home.open_store().load_queues();
  ASSERT_TRUE(rows);
  // Compares the whole list, so the saved queues must match the returned ones in order as well as
  // in content.
  EXPECT_EQ(*rows, list);
}

// The number of simultaneous downloads is kept between 1 and 32: 0 is raised to 1, 40 is lowered
// to 32 and 5 is stored as given.
INSTANTIATE_TEST_SUITE_P(Cases, QueueUpsert,
                         ::testing::Values(UpsertCase{"NewWithNoPlaces", "", 0, 1}, UpsertCase{"NewWithForty", "", 40, 32},
                                           UpsertCase{"MainWithFive", "main", 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QueueUpsert, ANewSpeedLimitReachesTheRunningJobsAtOnce) {
  QueueHome q;
  q.start({testing::queued_item("a", "q", 1, q.home.dir.path())}, {testing::plain_queue("q", 2)});
  q.core->start_queue("q");
  ASSERT_TRUE(q.held.wait_started(1));
  const auto shared = detail::members(*q.core).queue_limiter("q");
  const auto given = q.held.limiters(url_of("a"));
  // Makes sure the running job was given this very limiter; without that, the check of the limit
  // at the end would say nothing about the job.
  ASSERT_NE(std::find(given.begin(), given.end(), shared), given.end());
  store::Queue changed = *find_queue(q.core->queues(), "q");
  changed.speed_limit = 65536;
  q.core->upsert_queue(changed);
  // The limit is read through the pointer taken before the change, so the queue's limiter is
  // altered in place. A new limiter would leave running jobs on the old one.
  EXPECT_EQ(shared->limit(), 65536U);
}

TEST(QueueDelete, ItsItemsLeaveItAndItsLimiterGoes) {
  QueueHome q;
  DownloadItem trashed = testing::queued_item("t", "q", 2, q.home.dir.path());
  // An item in the trash still belongs to its queue, so the deletion has to clear its queue as
  // well.
  trashed.trashed = true;
  q.start({testing::queued_item("a", "q", 1, q.home.dir.path()), trashed}, {testing::plain_queue("q", 2)});
  const auto limiter = detail::members(*q.core).queue_limiter("q");
  auto list = q.core->delete_queue("q");
  ASSERT_TRUE(list) << list.error().chain();
  EXPECT_EQ(find_queue(*list, "q"), nullptr);
  for (const char* id : {"a", "t"}) EXPECT_FALSE(q.core->item(id)->queue_id) << id;
  // Asking for the limiter of the same id after the deletion gives a different one, so the old
  // limit does not carry over to a later queue of that id.
  EXPECT_NE(detail::members(*q.core).queue_limiter("q"), limiter);
  auto rows = q.home.open_store().load_downloads();
  ASSERT_TRUE(rows);
  for (const DownloadItem& row : *rows) EXPECT_FALSE(row.queue_id) << row.id;

  // The main queue is refused with an error and stays in the list.
  auto refused = q.core->delete_queue("main");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().chain(), "The main queue cannot be deleted");
  EXPECT_NE(find_queue(q.core->queues(), "main"), nullptr);
}

struct MoveCase {
  const char* name;
  std::vector<std::string> ids;
  std::int64_t delta;
  std::vector<std::string> order;
};

class QueueMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(QueueMove, MovesTheBlockInQueueOrderAndNumbersFromOne) {
  const MoveCase& c = GetParam();
  QueueHome q;
  std::vector<DownloadItem> items;
  std::int64_t position = 10;  // gaps: the move numbers them 1, 2, 3 ...
  for (const char* id : {"a", "b", "c", "d", "e"}) {
    items.push_back(testing::queued_item(id, "q", position, q.home.dir.path()));
    position += 10;
  }
  q.start(items);
  q.core->move_in_queue(c.ids, c.delta);
  // Sorting the pairs puts the items in queue order. The loop then expects exactly 1, 2, 3 and so
  // on, which also catches gaps and two items sharing a position.
  std::vector<std::pair<std::int64_t, std::string>> positions;
  for (const char* id : {"a", "b", "c", "d", "e"}) positions.emplace_back(q.core->item(id)->position, id);
  std::sort(positions.begin(), positions.end());
  std::vector<std::string> order;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    EXPECT_EQ(positions[i].first, static_cast<std::int64_t>(i + 1));
    order.push_back(positions[i].second);
  }
  EXPECT_EQ(order, c.order);
}

// TwoDown: without b and d, the items a, c, e remain; b stood at index 1, so a move by 1 puts the
// pair at index 2, giving a, c, b, d, e. TwoUpGivenBackwards shows that the order of the ids in
// the call does not matter. FirstUp and FarDown stop at the ends of the queue.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueueMove,
    ::testing::Values(MoveCase{"FirstUp", {"a"}, -1, {"a", "b", "c", "d", "e"}},
                      MoveCase{"TwoDown", {"b", "d"}, 1, {"a", "c", "b", "d", "e"}},
                      MoveCase{"TwoUpGivenBackwards", {"d", "b"}, -1, {"b", "d", "a", "c", "e"}},
                      MoveCase{"FarDown", {"a"}, 99, {"b", "c", "d", "e", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueueMove, ItemsAlreadyInPlaceAreNotAnnounced) {
  QueueHome q;
  q.start({testing::queued_item("a", "q", 1, q.home.dir.path()), testing::queued_item("b", "q", 2, q.home.dir.path()),
           testing::queued_item("c", "q", 3, q.home.dir.path())});
  auto listener = q.core->subscribe();
  // Item c goes from 3 to 2 and pushes b to 3, while a keeps 1, so just two items have changed and
  // are announced.
  q.core->move_in_queue({"c"}, -1);
  auto seen = announced(testing::drain(listener));
  EXPECT_EQ(seen.size(), 2U);
  EXPECT_FALSE(seen.contains("a"));
  EXPECT_EQ(q.core->item("c")->position, 2);
  EXPECT_EQ(q.core->item("b")->position, 3);
}

TEST(QueueAssign, IdleItemsOfARunningQueueStartAtTheNextTick) {
  QueueHome q;
  DownloadItem done = testing::queued_item("done", "q", 1, q.home.dir.path());
  done.status = S::completed;
  DownloadItem running = testing::queued_item("run", "q", 2, q.home.dir.path());
  // Items x and y start outside the queue. Its highest position is 2, so the first id assigned
  // gets 3.
  q.start({done, running, testing::held_item("x", q.home.dir.path()), testing::held_item("y", q.home.dir.path())},
          {testing::plain_queue("q", 3)});
  q.core->start_queue("q");
  ASSERT_TRUE(q.held.wait_started(1));
  q.core->assign_to_queue({"x", "nothing", "y"}, "q");
  EXPECT_EQ(q.core->item("x")->queue_id, "q");
  EXPECT_EQ(q.core->item("x")->position, 3);
  EXPECT_EQ(q.core->item("y")->position, 5);  // the unknown id took 4
  // Joining a running queue turns an idle item into a queued one at once.
  EXPECT_EQ(q.core->item("x")->status, S::queued);
  EXPECT_EQ(q.held.started().size(), 1U);  // not started by the assignment itself
  q.tick();
  ASSERT_TRUE(q.held.wait_started(3));
  const auto started = q.held.started();
  // Compared as sets, because the jobs of x and y run on threads of their own and may report in
  // either order. The three places are enough for run, x and y together.
  EXPECT_EQ(std::set<std::string>(started.begin(), started.end()),
            (std::set<std::string>{url_of("run"), url_of("x"), url_of("y")}));
}

TEST(QueueAssign, ToNoQueueAndToAStoppedQueueItemsStayAsTheyAre) {
  QueueHome q;
  q.start({testing::held_item("x", q.home.dir.path())}, {testing::plain_queue("q", 3)});
  q.core->assign_to_queue({"x"}, "q");
  // The queue was never started, so joining it leaves the item idle, unlike in the test above.
  EXPECT_EQ(q.core->item("x")->status, S::idle);
  q.core->assign_to_queue({"x"}, std::nullopt);
  EXPECT_FALSE(q.core->item("x")->queue_id);
  // Leaving clears the queue id, and the item still reads position 1 afterwards.
  EXPECT_EQ(q.core->item("x")->position, 1);
}

TEST(QueuePump, AFullQueueStartsNoneAndAFreedPlaceGoesToTheLowestPosition) {
  QueueHome q;
  // Positions out of insertion order: the pump goes by position.
  q.start({testing::queued_item("p3", "q", 3, q.home.dir.path()), testing::queued_item("p1", "q", 1, q.home.dir.path()),
           testing::queued_item("p4", "q", 4, q.home.dir.path()), testing::queued_item("p2", "q", 2, q.home.dir.path())},
          {testing::plain_queue("q", 2)});
  q.core->start_queue("q");
  ASSERT_TRUE(q.held.wait_started(2));
  const auto first = q.held.started();  // their jobs' threads begin in either order
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()), (std::set<std::string>{url_of("p1"), url_of("p2")}));
  q.tick();  // full: nothing more
  // Pumps once more by direct call: with both places taken, neither this nor the tick may start a
  // third job.
  q.core->pump_queues();
  EXPECT_EQ(q.held.started().size(), 2U);
  q.held.release(url_of("p1"));
  // Waits for the status and for the job to leave the running-jobs map, because the place is not
  // free while the job is still listed there.
  ASSERT_TRUE(fixtures::eventually([&] { return q.core->item("p1")->status == S::failed && !q.core->running_job("p1"); },
                                   std::chrono::seconds(60)));
  EXPECT_EQ(q.held.started().size(), 2U);  // the freed place waits for the tick
  q.tick();
  ASSERT_TRUE(q.held.wait_started(3));
  // Items p3 and p4 are both waiting, and position 3 goes before position 4 although one place is
  // all there is.
  EXPECT_EQ(q.held.started().back(), url_of("p3"));
  EXPECT_EQ(q.core->item("p4")->status, S::queued);
}

TEST(QueuePump, QueuedItemsOfNoRunningQueueStartOldestFirst) {
  QueueHome q;
  // The setting is stored before the Core starts, so it is loaded with the limit of one download
  // at a time.
  testing::store_settings(q.home, [](settings::Settings& s) { s.downloads.max_simultaneous = 1; });
  DownloadItem late = testing::held_item("late", q.home.dir.path());
  late.added_at = 20;
  DownloadItem early = testing::queued_item("early", "q", 1, q.home.dir.path());  // a stopped queue
  early.added_at = 10;
  DownloadItem busy = testing::held_item("busy", q.home.dir.path());
  busy.added_at = 5;
  q.start({late, early, busy}, {testing::plain_queue("q", 3)});
  // Naming busy first gives it the only place. The other two are left queued, with late named
  // before early, so the order of this call cannot explain the result below.
  q.core->start_items({"busy", "late", "early"});
  ASSERT_TRUE(q.held.wait_started(1));
  EXPECT_EQ(q.core->item("late")->status, S::queued);
  EXPECT_EQ(q.core->item("early")->status, S::queued);
  q.held.release(url_of("busy"));
  ASSERT_TRUE(fixtures::eventually([&] { return !q.core->running_job("busy") && q.core->item("busy")->status == S::failed; }));
  q.tick();
  ASSERT_TRUE(q.held.wait_started(2));
  // Among the waiting items the smaller added_at wins: early has 10 and late has 20. Belonging to
  // a stopped queue does not hold early back.
  EXPECT_EQ(q.held.started().back(), url_of("early"));
  EXPECT_EQ(q.core->item("late")->status, S::queued);
}

// Sets only the fields that the tests vary, plus a fixed name; position and the rest keep their
// defaults.
store::Category category(std::string id, std::string icon, std::vector<std::string> extensions) {
  store::Category c;
  c.id = std::move(id);
  c.name = "Mine";
  c.icon = std::move(icon);
  c.extensions = std::move(extensions);
  return c;
}

TEST(CategoryUpsert, ANewCategoryGetsAnIdTheCustomIconAPositionAndCleanExtensions) {
  QueueHome q;
  q.start({});
  const std::size_t before = q.core->categories().size();
  auto listener = q.core->subscribe();
  // An empty id and an empty icon ask for the generated id and the default icon.
  auto list = q.core->upsert_category(category("", "", {" .MP4 ", "..Tar.GZ", "  ", ".", "mp4"}));
  ASSERT_TRUE(list) << list.error().chain();
  ASSERT_EQ(list->size(), before + 1);
  const store::Category& made = list->back();
  EXPECT_TRUE(is_id(made.id)) << made.id;
  EXPECT_EQ(made.icon, "cat-custom");
  // New categories are numbered from the count before the insert plus 100, which puts this one at
  // the end of the list.
  EXPECT_EQ(made.position, static_cast<std::int64_t>(before) + 100);
  // Spaces and leading dots are removed and letters made lowercase, so " .MP4 " becomes mp4 and
  // "..Tar.GZ" becomes tar.gz with its inner dot kept. Entries left empty by this are dropped, but
  // duplicates stay, so mp4 appears twice.
  EXPECT_EQ(made.extensions, (std::vector<std::string>{"mp4", "tar.gz", "mp4"}));
  EXPECT_EQ(testing::types_of(testing::drain(listener)), std::vector<std::string>{"categoriesChanged"});
  auto rows = q.home.open_store().load_categories();
  ASSERT_TRUE(rows);
  EXPECT_NE(std::find(rows->begin(), rows->end(), made), rows->end());

  // An existing category is replaced as supplied, its icon kept, and the list sorted again.
  store::Category moved = made;
  moved.icon = "mine";
  moved.position = -1;
  auto again = q.core->upsert_category(moved);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size(), before + 1);
  // Position -1 sorts before the others, so the replaced category is now first, and the list has
  // not grown.
  EXPECT_EQ(again->front(), moved);
}

TEST(CategoryUpsert, AStoreFailureReturnsItsErrorAndChangesNothing) {
  QueueHome q;
  q.start({});
  testing::RawSql sql(q.home.data / "nuvex.db");
  // The trigger makes SQLite refuse inserts into this table with a known message. It is added
  // after the Core has started, so the start itself is not affected.
  sql.exec("CREATE TRIGGER refuse BEFORE INSERT ON categories BEGIN SELECT RAISE(ABORT, 'categories refused'); END");
  const auto before = q.core->categories();
  auto listener = q.core->subscribe();
  auto list = q.core->upsert_category(category("", "", {"x"}));
  ASSERT_FALSE(list);
  EXPECT_NE(list.error().chain().find("categories refused"), std::string::npos) << list.error().chain();
  // The list in memory must not run ahead of the store: after the refused insert it is as before,
  // and no event tells listeners otherwise.
  EXPECT_EQ(q.core->categories(), before);
  EXPECT_TRUE(testing::drain(listener).empty());
}

TEST(CategoryDelete, ItsItemsBecomeOtherInMemoryWithoutAnnouncements) {
  QueueHome q;
  DownloadItem item = testing::held_item("a", q.home.dir.path());
  item.category = "mine";
  q.start({item});
  // The id is given here and not generated, so the new category matches the one the item already
  // names.
  ASSERT_TRUE(q.core->upsert_category(category("mine", "m", {"bin"})));
  auto listener = q.core->subscribe();
  auto list = q.core->delete_category("mine");
  ASSERT_TRUE(list) << list.error().chain();
  EXPECT_EQ(std::find_if(list->begin(), list->end(), [](const store::Category& c) { return c.id == "mine"; }), list->end());
  EXPECT_EQ(q.core->item("a")->category, "other");
  // Items moved to "other" send no ItemUpdated; the one categoriesChanged event is all that a
  // listener sees.
  EXPECT_EQ(testing::types_of(testing::drain(listener)), std::vector<std::string>{"categoriesChanged"});
  auto rows = q.home.open_store().load_downloads();
  ASSERT_TRUE(rows);
  // The store holds a single item, so the front row is the one that was moved, and its new
  // category has been saved too.
  EXPECT_EQ(rows->front().category, "other");

  auto refused = q.core->delete_category("video");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().chain(), "Built-in categories cannot be deleted");
}

}  // namespace
}  // namespace nuvex::core::manager::core
