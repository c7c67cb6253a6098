/*
 * Checks which groups a status belongs to, which status changes are listed, and how
 * set_item_status applies and logs a change. The group rows also serve as the expected order of
 * kItemStatusTable, so a new status needs its row at the matching place. allowed_change only
 * answers whether a change is listed; set_item_status makes an unlisted one too and words its log
 * line differently.
 */
#include "nuvex-core/manager/items/item_status.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"

namespace nuvex::core::manager::items {
namespace {

using store::DownloadStatus;

// Expected groups of one status. The groups overlap: failed is both startable and an end, while
// queued is busy without being active.
struct StatusGroupRow {
  DownloadStatus status;
  bool active, busy, startable, end;
};

// The groups as the queues, the start and the pages have always read them.
const StatusGroupRow kStatusGroupRows[] = {
    {DownloadStatus::idle, false, false, true, false},       {DownloadStatus::queued, false, true, false, false},
    {DownloadStatus::connecting, true, true, false, false},  {DownloadStatus::downloading, true, true, false, false},
    {DownloadStatus::retrying, true, true, false, false},    {DownloadStatus::paused, false, false, true, false},
    {DownloadStatus::processing, true, true, false, false},  {DownloadStatus::completed, false, false, false, true},
    {DownloadStatus::failed, false, false, true, true},
};

class ItemStatusGroups : public ::testing::TestWithParam<StatusGroupRow> {};

TEST_P(ItemStatusGroups, EachStatusBelongsToItsGroups) {
  const StatusGroupRow& row = GetParam();
  EXPECT_EQ(is_active(row.status), row.active);
  EXPECT_EQ(is_busy(row.status), row.busy);
  EXPECT_EQ(is_startable(row.status), row.startable);
  EXPECT_EQ(is_end(row.status), row.end);
  // The lookup by group value must agree with the named function for the same group.
  EXPECT_EQ(in_group(row.status, ItemStatusGroup::busy), row.busy);
  // The flag decides about failed alone: with true a failed item may start in a queue, with false
  // it may not. A paused item is startable either way.
  EXPECT_EQ(is_startable_in_queue(row.status, true), row.startable);
  EXPECT_EQ(is_startable_in_queue(row.status, false), row.startable && row.status != DownloadStatus::failed);
}

INSTANTIATE_TEST_SUITE_P(Rows, ItemStatusGroups, ::testing::ValuesIn(kStatusGroupRows));

TEST(ItemStatusTable, HasOneRowPerStatusInTheEnumsOrder) {
  // Must be an ASSERT: the loop indexes both tables by one counter, and with unequal sizes it
  // could read past the end of the rows.
  ASSERT_EQ(kItemStatusTable.size(), std::size(kStatusGroupRows));
  for (std::size_t i = 0; i < kItemStatusTable.size(); ++i) EXPECT_EQ(kItemStatusTable[i].status, kStatusGroupRows[i].status);
}

// One change and whether it is listed; direction matters, as completed to failed says nothing
// about failed to completed.
struct StatusChangeRow {
  DownloadStatus from;
  DownloadStatus to;
  bool allowed;
};

// Sixteen of the 81 ordered pairs that nine statuses give, with both listed and unlisted changes
// out of completed, idle and paused.
const StatusChangeRow kStatusChangeRows[] = {
    {DownloadStatus::idle, DownloadStatus::queued, true},           // a queue takes it
    {DownloadStatus::queued, DownloadStatus::connecting, true},     // the pump starts it
    {DownloadStatus::connecting, DownloadStatus::downloading, true},
    {DownloadStatus::downloading, DownloadStatus::retrying, true},
    {DownloadStatus::downloading, DownloadStatus::processing, true},
    {DownloadStatus::processing, DownloadStatus::completed, true},
    {DownloadStatus::downloading, DownloadStatus::paused, true},
    {DownloadStatus::paused, DownloadStatus::queued, true},
    {DownloadStatus::failed, DownloadStatus::connecting, true},     // started again
    {DownloadStatus::completed, DownloadStatus::idle, true},        // a redownload or a reset
    {DownloadStatus::completed, DownloadStatus::failed, true},      // the scan found a threat
    {DownloadStatus::completed, DownloadStatus::connecting, false},  // never started as it is
    {DownloadStatus::completed, DownloadStatus::paused, false},
    {DownloadStatus::idle, DownloadStatus::downloading, false},      // only a job's progress gives it
    {DownloadStatus::paused, DownloadStatus::completed, false},
    {DownloadStatus::queued, DownloadStatus::queued, true},          // staying is no change
};

class ItemStatusChanges : public ::testing::TestWithParam<StatusChangeRow> {};

TEST_P(ItemStatusChanges, FollowTheTable) {
  EXPECT_EQ(allowed_change(GetParam().from, GetParam().to), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Rows, ItemStatusChanges, ::testing::ValuesIn(kStatusChangeRows));

TEST(SetItemStatus, LogsTheChangeWithItsReason) {
  // Stands before the calls whose log lines it has to catch.
  log::CapturedLog captured;
  store::DownloadItem item;
  item.id = "3f2a";
  item.status = DownloadStatus::paused;
  // The return value tells whether the status changed, not whether the change was listed.
  EXPECT_TRUE(set_item_status(item, DownloadStatus::queued, "queue started"));
  EXPECT_EQ(item.status, DownloadStatus::queued);
  EXPECT_TRUE(captured.contains("item 3f2a: paused -> queued (queue started)"));
  // allowed_change accepts queued to queued, yet nothing changes here, so the result is false and
  // the reason is not logged.
  EXPECT_FALSE(set_item_status(item, DownloadStatus::queued, "again")) << "no change, nothing logged";
  EXPECT_FALSE(captured.contains("(again)"));
}

TEST(SetItemStatus, MakesAnUnlistedChangeAndSaysSo) {
  log::CapturedLog captured;
  store::DownloadItem item;
  item.id = "9c1d";
  item.status = DownloadStatus::completed;
  // The change rows above give completed to paused as false, but the item is still paused and the
  // call returns true: the table affects the log text, not the outcome.
  EXPECT_TRUE(set_item_status(item, DownloadStatus::paused, "job paused"));
  EXPECT_EQ(item.status, DownloadStatus::paused);
  // The line carries the id, both statuses and the caller's reason, so an unexpected change can be
  // traced to where it was made.
  EXPECT_TRUE(captured.contains("item 9c1d: completed -> paused is not a listed change (job paused)"));
}

}  // namespace
}  // namespace nuvex::core::manager::items
