/*
 * Runs plan_pump over a table of small cases and compares its offers and its waits with the
 * expected lists, order included. A case is written as plain rows, which plan_of turns into the
 * store's queues, items, running ids and settings before the call. Two rules meet in the results:
 * a queue's own places decide what it offers, while the global limit holds no offer back and only
 * marks the ones past its free places. A last test reads the free places directly.
 */
#include "nuvex-core/manager/queues/pump_plan.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

// The pump's choice as rows: queues, items and running jobs in, the items offered to the start
// and the items left waiting out. No store and no Core.
namespace nuvex::core::manager::queues {
namespace {

using store::DownloadStatus;

// The fields after the status have defaults, so a row can stop at the last one that matters to its
// case.
struct PumpItemRow {
  const char* id;
  DownloadStatus status;
  std::optional<std::string> queue = std::nullopt;
  // Orders the items inside a running queue, lowest first.
  std::int64_t position = 0;
  // Orders the items that no running queue serves: 10, 20 and 30 come out as stopped, unknown,
  // none, although the rows are listed in another order.
  std::int64_t added_at = 0;
  bool trashed = false;
};

struct PumpQueueRow {
  const char* id;
  bool running;
  std::uint32_t max_concurrent;
};

struct PumpCase {
  const char* name;
  std::vector<PumpQueueRow> queues = {};
  std::vector<PumpItemRow> items = {};
  std::vector<std::string> running = {};  // ids with a running-jobs entry
  // Zero stands for no limit, so a case that leaves this out expects no global_limit waits.
  std::uint32_t max_simultaneous = 0;
  std::vector<std::string> start = {};
  // An id can stand both here and in `start`: an item past the global limit is offered and marked,
  // whereas an item of a full queue is listed here alone.
  std::vector<PumpWait> wait = {};
};

void PrintTo(const PumpCase& c, std::ostream* out) { *out << c.name; }

PumpPlan plan_of(const PumpCase& c) {
  std::vector<store::Queue> queues;
  for (const PumpQueueRow& row : c.queues) {
    store::Queue queue;
    queue.id = row.id;
    queue.running = row.running;
    queue.max_concurrent = row.max_concurrent;
    queues.push_back(std::move(queue));
  }
  ItemMap items;
  for (const PumpItemRow& row : c.items) {
    store::DownloadItem item;
    item.id = row.id;
    item.status = row.status;
    item.queue_id = row.queue;
    item.position = row.position;
    item.added_at = row.added_at;
    item.trashed = row.trashed;
    // The map is keyed by id, which settles equal positions: b is listed before a in that case,
    // yet a is offered first.
    items.emplace(item.id, item);
  }
  RunningIds running(c.running.begin(), c.running.end());
  settings::Settings settings;
  settings.downloads.max_simultaneous = c.max_simultaneous;
  return plan_pump(queues, items, running, settings);
}

constexpr auto kPumpQueued = DownloadStatus::queued;
constexpr auto kPumpActive = DownloadStatus::downloading;
constexpr auto kPumpIdle = DownloadStatus::idle;
constexpr auto kWaitsQueueFull = PumpWaitReason::queue_full;
constexpr auto kWaitsGlobalLimit = PumpWaitReason::global_limit;

// In the global limit case one active item leaves 3 - 1 = 2 free places. The offers are a, b, c,
// loose in that order, so a and b fit, and c and loose are marked but stay in `start`. In the
// second case busy and launching fill both places of main, one by its status and the other by its
// running-jobs entry, so q1 waits.
const PumpCase kPumpCases[] = {
    {.name = "a running queue starts its queued items by position up to its places",
     .queues = {{"main", true, 2}},
     .items = {{"c", kPumpQueued, "main", 3}, {"a", kPumpQueued, "main", 1}, {"b", kPumpQueued, "main", 2}},
     .start = {"a", "b"},
     .wait = {{"c", kWaitsQueueFull}}},
    {.name = "active items and running jobs take places; idle items take none",
     .queues = {{"main", true, 2}},
     .items = {{"busy", kPumpActive, "main", 1}, {"launching", kPumpIdle, "main", 2}, {"idle", kPumpIdle, "main", 3},
               {"q1", kPumpQueued, "main", 4}},
     .running = {"launching"},
     .wait = {{"q1", kWaitsQueueFull}}},
    {.name = "a trashed active item takes a place; a trashed queued item is never offered",
     .queues = {{"main", true, 2}},
     .items = {{"gone", kPumpActive, "main", 1, 0, true}, {"binned", kPumpQueued, "main", 2, 0, true}, {"q", kPumpQueued, "main", 3}},
     .start = {"q"}},
    {.name = "queued items of a stopped, an unknown or no queue start by addedAt after the queues",
     .queues = {{"main", true, 1}, {"held", false, 1}},
     .items = {{"none", kPumpQueued, std::nullopt, 0, 30}, {"stopped", kPumpQueued, "held", 0, 10}, {"unknown", kPumpQueued, "nowhere", 0, 20},
               {"m", kPumpQueued, "main", 5, 99}},
     .start = {"m", "stopped", "unknown", "none"}},
    {.name = "an item with a running-jobs entry outside the queues is not offered again",
     .items = {{"launching", kPumpQueued, std::nullopt, 0, 1}, {"next", kPumpQueued, std::nullopt, 0, 2}},
     .running = {"launching"},
     .start = {"next"}},
    {.name = "equal positions keep the map's order",
     .queues = {{"main", true, 3}},
     .items = {{"b", kPumpQueued, "main", 1}, {"a", kPumpQueued, "main", 1}, {"c", kPumpQueued, "main", 0}},
     .start = {"c", "a", "b"}},
    {.name = "queues are served in list order",
     .queues = {{"second", true, 1}, {"first", true, 1}},
     .items = {{"f", kPumpQueued, "first", 1}, {"s", kPumpQueued, "second", 1}},
     .start = {"s", "f"}},
    {.name = "a queue listed twice is served once",
     .queues = {{"main", true, 1}, {"main", true, 1}},
     .items = {{"a", kPumpQueued, "main", 1}, {"b", kPumpQueued, "main", 2}},
     .start = {"a"},
     .wait = {{"b", kWaitsQueueFull}}},
    {.name = "a full queue offers nothing and keeps its order of waiting items",
     .queues = {{"main", true, 1}},
     .items = {{"busy", kPumpActive, "main", 1}, {"y", kPumpQueued, "main", 3}, {"x", kPumpQueued, "main", 2}},
     .wait = {{"x", kWaitsQueueFull}, {"y", kWaitsQueueFull}}},
    {.name = "a queue of no places offers nothing",
     .queues = {{"main", true, 0}},
     .items = {{"a", kPumpQueued, "main", 1}},
     .wait = {{"a", kWaitsQueueFull}}},
    {.name = "the global limit counts every active item and marks the offers past its free places",
     .queues = {{"main", true, 3}},
     .items = {{"elsewhere", kPumpActive, std::nullopt}, {"a", kPumpQueued, "main", 1}, {"b", kPumpQueued, "main", 2}, {"c", kPumpQueued, "main", 3},
               {"loose", kPumpQueued, std::nullopt, 0, 5}},
     .max_simultaneous = 3,
     .start = {"a", "b", "c", "loose"},
     .wait = {{"c", kWaitsGlobalLimit}, {"loose", kWaitsGlobalLimit}}},
    {.name = "no limit (0) marks nothing",
     .items = {{"a", kPumpActive, std::nullopt}, {"b", kPumpQueued, std::nullopt, 0, 1}},
     .start = {"b"}},
    {.name = "nothing queued, nothing offered",
     .queues = {{"main", true, 4}},
     .items = {{"i", kPumpIdle, "main", 1}, {"p", DownloadStatus::paused, "main", 2}, {"f", DownloadStatus::failed, "main", 3}}},
};

class PlanPump : public ::testing::TestWithParam<PumpCase> {};

TEST_P(PlanPump, OffersAndWaits) {
  const PumpCase& c = GetParam();
  const PumpPlan plan = plan_of(c);
  EXPECT_EQ(plan.start, c.start);
  // A size mismatch is recorded without ending the test, so the loop still shows which waits
  // differ; the minimum keeps the index inside both lists.
  EXPECT_EQ(plan.wait.size(), c.wait.size());
  for (std::size_t i = 0; i < std::min(plan.wait.size(), c.wait.size()); ++i) {
    EXPECT_EQ(plan.wait[i].id, c.wait[i].id) << "wait " << i;
    EXPECT_EQ(plan.wait[i].why, c.wait[i].why) << "wait " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, PlanPump, ::testing::ValuesIn(kPumpCases));

TEST(PlanPumpLimit, FreePlacesAreTheLimitLessEveryActiveItemAndNoneWithoutALimit) {
  PumpCase c{.name = "free places", .items = {{"a", kPumpActive, std::nullopt}, {"b", kPumpQueued, std::nullopt, 0, 1}}};
  EXPECT_EQ(plan_of(c).free_places, std::nullopt);
  c.max_simultaneous = 3;
  EXPECT_EQ(plan_of(c).free_places, 2U);
  // 1 - 1 = 0 means that the limit is reached, which is not the same as nullopt, where there is no
  // limit at all.
  c.max_simultaneous = 1;
  EXPECT_EQ(plan_of(c).free_places, 0U);
  c.running = {"b"};  // a launch under way counts too
  c.max_simultaneous = 3;
  // One active item and one launch take two of three places. b counts through its running-jobs
  // entry, since its status is still queued.
  EXPECT_EQ(plan_of(c).free_places, 1U);
}

}  // namespace
}  // namespace nuvex::core::manager::queues
