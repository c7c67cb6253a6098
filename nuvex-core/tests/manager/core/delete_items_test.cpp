/*
 * Checks how items without a running job leave the list: deleted for good, moved to the trash, or
 * dropped because their finished file has vanished. Each test prepares a temporary home, with its
 * items and sometimes settings stored before the core starts, makes the call, and compares the
 * core's memory with the database. Some tests also look at the events, the folder or the log.
 * Failures of the database are provoked with SQL triggers added once the core is running.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "support/raw_sql.hpp"
#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using store::DownloadItem;
using store::DownloadStatus;
using testing::CoreHome;

void write_file(const fs::path& path, std::string_view bytes = "data") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Joins the ids of all removal events in the order sent, so the tests do not depend on how many
// events the ids are spread over.
std::vector<std::string> removed_ids(const std::vector<CoreEvent>& events) {
  std::vector<std::string> ids;
  for (const CoreEvent& e : events) {
    if (const auto* r = std::get_if<event::ItemsRemoved>(&e)) ids.insert(ids.end(), r->ids.begin(), r->ids.end());
  }
  return ids;
}

// Reads the database through a store of its own, so it shows what was persisted and not what the
// core holds in memory. A load that fails reads as not stored.
bool stored(const CoreHome& home, const std::string& id) {
  auto rows = home.open_store().load_downloads();
  if (!rows) return false;
  for (const DownloadItem& row : *rows) {
    if (row.id == id) return true;
  }
  return false;
}

// One deletion of one item that has no running job: how the item and its folder look before,
// the call's flags, and what must be true after.
struct DeleteCase {
  std::string name;
  bool use_trash;
  bool delete_files;
  bool permanent;
  // Changes the item before the core loads it; null leaves it paused with 2 of 4 bytes.
  std::function<void(DownloadItem&)> before;
  bool removed;  // gone from memory and store, announced by itemsRemoved
  // Runs after the shared checks; `after` is empty when the item was removed.
  std::function<void(const fs::path& dir, const std::optional<DownloadItem>& after)> check;
};

class DeleteItems : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteItems, TakesTheItemOutTheRightWay) {
  const DeleteCase& c = GetParam();
  CoreHome home = CoreHome::make();
  const fs::path dir = home.dir.path() / "dl";
  // Written before the core starts, so the setting is already in force at the first call.
  testing::store_settings(home, [&](settings::Settings& s) { s.general.use_trash = c.use_trash; });
  DownloadItem item = testing::plain_item("0123456789abcdef", dir);
  item.size = 4;
  item.downloaded = 2;
  item.status = DownloadStatus::paused;
  // The path is pasted into the JSON text unescaped, which holds as long as the temporary path has
  // no quote or backslash.
  item.resume = json::parse(R"({"part_path":")" + (dir / "0123456789abcdef.bin.vandupart").string() + R"("})").value();
  if (c.before) c.before(item);
  // Each case starts with all four on disk: the finished file, the part file, the part folder and
  // a work folder named after the first 12 characters of the id. The checks then tell which of
  // them the call took.
  write_file(dir / item.file_name);
  write_file(dir / (item.file_name + ".vandupart"));
  write_file(dir / (item.file_name + ".vandupart.d") / "0");
  write_file(dir / ".vandu-0123456789ab" / "part");
  auto core = home.start_with({item});
  // Subscribed just before the call, so that events sent earlier do not mix with those counted
  // below.
  auto listener = core->subscribe();

  // The unknown id must neither fail the call nor show up in the events.
  ASSERT_TRUE(core->delete_items({"unknown", item.id}, c.delete_files, c.permanent));

  auto events = testing::drain(listener);
  std::optional<DownloadItem> after = core->item(item.id);
  if (c.removed) {
    EXPECT_FALSE(after);
    EXPECT_FALSE(stored(home, item.id));
    EXPECT_EQ(removed_ids(events), std::vector<std::string>{item.id});
  } else {
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->trashed);
    EXPECT_TRUE(stored(home, item.id));
    EXPECT_TRUE(removed_ids(events).empty());
    // Going into the trash is announced as one update and not as a removal, and the update carries
    // the item exactly as the core now holds it.
    ASSERT_EQ(testing::types_of(events), std::vector<std::string>{"itemUpdated"});
    EXPECT_EQ(std::get<event::ItemUpdated>(events[0]).item, *after);
  }
  c.check(dir, after);
}

void completed(DownloadItem& i) {
  i.status = DownloadStatus::completed;
  i.downloaded = 4;
  i.resume.reset();
}

// Covers the part file and part folder only; the finished file and the work folder differ from
// case to case and are checked there.
const auto kPartsGone = [](const fs::path& dir, const std::optional<DownloadItem>&) {
  EXPECT_FALSE(fs::exists(dir / "0123456789abcdef.bin.vandupart"));
  EXPECT_FALSE(fs::exists(dir / "0123456789abcdef.bin.vandupart.d"));
};

// The three flags are use_trash, delete_files and permanent; the later bool is whether the item is
// removed. It is removed when the trash is off, when it already lies in the trash, or when
// permanent is set. So {true, false, false} moves an untouched item to the trash, but removes one
// that was trashed before.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DeleteItems,
    ::testing::Values(
        DeleteCase{"TrashOffRemovesForGood", false, false, false, nullptr, true, kPartsGone},
        DeleteCase{"AnItemInTheTrashIsRemovedForGood", true, false, false, [](DownloadItem& i) { i.trashed = true; },
                   true, kPartsGone},
        DeleteCase{"ACompletedItemRemovedForGoodKeepsItsFile", true, false, true, completed, true,
                   [](const fs::path& dir, const std::optional<DownloadItem>&) {
                     EXPECT_TRUE(fs::exists(dir / "0123456789abcdef.bin"));
                     // No part file is looked for.
                     EXPECT_TRUE(fs::exists(dir / "0123456789abcdef.bin.vandupart"));
                   }},
        DeleteCase{"APausedItemRemovedForGoodLosesItsPartFileAndFolder", true, false, true, nullptr, true,
                   [](const fs::path& dir, const std::optional<DownloadItem>& after) {
                     kPartsGone(dir, after);
                     // delete_files is false, so whatever has the final name stays, even though
                     // the item never completed.
                     EXPECT_TRUE(fs::exists(dir / "0123456789abcdef.bin"));
                     EXPECT_TRUE(fs::exists(dir / ".vandu-0123456789ab"));  // not a video item
                   }},
        DeleteCase{"APausedVideoItemLosesItsWorkFolder", true, false, true,
                   [](DownloadItem& i) { i.kind = engine::records::DownloadKind::video; }, true,
                   [](const fs::path& dir, const std::optional<DownloadItem>&) {
                     // Same flags as the case before; only the kind differs, and that decides
                     // whether the work folder goes.
                     EXPECT_FALSE(fs::exists(dir / ".vandu-0123456789ab"));
                   }},
        DeleteCase{"ForGoodWithFilesDeletesTheFileToo", true, true, true, nullptr, true,
                   [](const fs::path& dir, const std::optional<DownloadItem>& after) {
                     kPartsGone(dir, after);
                     EXPECT_FALSE(fs::exists(dir / "0123456789abcdef.bin"));
                   }},
        DeleteCase{"ATorrentWithoutASessionIsJustRemoved", true, false, true,
                   [](DownloadItem& i) {
                     // No session exists to hand the torrent to, and the call must still succeed.
                     // The check is empty because the shared ones say enough.
                     i.kind = engine::records::DownloadKind::torrent;
                     i.request = json::parse(R"({"infoHash":"0123456789abcdef0123456789abcdef01234567"})").value();
                   },
                   true, [](const fs::path&, const std::optional<DownloadItem>&) {}},
        DeleteCase{"IntoTheTrashKeepsFilesAndProgress", true, false, false, nullptr, false,
                   [](const fs::path& dir, const std::optional<DownloadItem>& after) {
                     // The files stay, so the progress that describes them stays too: 2 bytes and
                     // the resume state.
                     EXPECT_EQ(after->status, DownloadStatus::paused);
                     EXPECT_EQ(after->downloaded, 2U);
                     EXPECT_TRUE(after->resume);
                     EXPECT_TRUE(fs::exists(dir / "0123456789abcdef.bin.vandupart"));
                   }},
        DeleteCase{"IntoTheTrashWithFilesResetsACompletedItem", true, true, false, completed, false,
                   [](const fs::path& dir, const std::optional<DownloadItem>& after) {
                     // With its file gone a completed item cannot stay completed: it falls back to
                     // idle with 0 bytes, while the known size of 4 is kept.
                     EXPECT_EQ(after->status, DownloadStatus::idle);
                     EXPECT_EQ(after->downloaded, 0U);
                     EXPECT_EQ(after->size, 4U);
                     EXPECT_FALSE(after->resume);
                     EXPECT_FALSE(fs::exists(dir / "0123456789abcdef.bin"));
                   }}),
    [](const auto& info) { return info.param.name; });

// "Delete with files" while the trash is in use puts the finished file in the desktop's trash (the
// partial data is removed as always); deleted for good it is gone.
TEST(DeleteItems, WithFilesTheFinishedFileGoesToTheDesktopTrashOnlyWhileTheTrashIsInUse) {
  struct Case {
    const char* name;
    bool use_trash;
    bool permanent;
    bool in_desktop_trash;
  } cases[] = {
      {"trash in use", true, false, true},
      {"for good", true, true, false},
      {"trash off", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoreHome home = CoreHome::make();
    const fs::path dir = home.dir.path() / "dl";
    testing::store_settings(home, [&](settings::Settings& s) { s.general.use_trash = c.use_trash; });
    DownloadItem item = testing::plain_item("0123456789abcdef", dir);
    completed(item);
    write_file(dir / item.file_name, "the file");
    // Lies beside a completed item and must go as well. Without delete_files a completed item's
    // part file is left alone, as the table above shows.
    write_file(dir / (item.file_name + ".vandupart"));
    auto core = home.start_with({item});
    // Also shows that an id the core does not know is not listed.
    EXPECT_TRUE(core->items_without_trash({"unknown", item.id}).empty()) << "the home's trash takes it";

    ASSERT_TRUE(core->delete_items({item.id}, true, c.permanent));

    EXPECT_FALSE(fs::exists(dir / item.file_name));
    EXPECT_FALSE(fs::exists(dir / (item.file_name + ".vandupart")));
    // The freedesktop.org trash layout: the file itself goes under files, and a record with the
    // same name plus .trashinfo under info.
    const fs::path trashed = home.desktop_trash() / "files" / item.file_name;
    EXPECT_EQ(fs::exists(trashed), c.in_desktop_trash);
    if (c.in_desktop_trash) {
      std::ifstream in(trashed);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the file");
      EXPECT_TRUE(fs::exists(home.desktop_trash() / "info" / (item.file_name + ".trashinfo")));
    }
    // The home of this round is destroyed at the end of the loop body, so the core has to be
    // finished with it by then.
    ASSERT_TRUE(testing::let_core_end(core));
  }
}

// Items are removed one by one in the order given, first from memory and then from the store. The
// refusal at i4 therefore leaves three groups: i1 to i3 gone from both, i4 gone from memory but
// still stored, and i5 to i10 untouched.
TEST(DeleteItems, AStoreFailureEndsTheCallAndTheRemovedItemsAreStillAnnounced) {
  CoreHome home = CoreHome::make();
  std::vector<DownloadItem> items;
  std::vector<std::string> ids;
  for (int n = 1; n <= 10; ++n) {
    items.push_back(testing::plain_item("i" + std::to_string(n), home.dir.path() / "dl"));
    ids.push_back(items.back().id);
  }
  auto core = home.start_with(items);
  // Added after the start through a separate connection. ABORT undoes only the refused statement,
  // so the rows deleted before it stay deleted.
  testing::RawSql(home.data / "nuvex.db")
      .exec("CREATE TRIGGER refuse BEFORE DELETE ON downloads WHEN old.id = 'i4' "
            "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END");
  auto listener = core->subscribe();

  auto done = core->delete_items(ids, false, true);

  ASSERT_FALSE(done);
  // The database's own message must reach the caller inside the error.
  EXPECT_NE(done.error().find("refused by trigger"), std::string::npos) << done.error();
  for (int n = 1; n <= 3; ++n) {
    EXPECT_FALSE(core->item("i" + std::to_string(n)));
    EXPECT_FALSE(stored(home, "i" + std::to_string(n)));
  }
  EXPECT_FALSE(core->item("i4"));
  EXPECT_TRUE(stored(home, "i4"));
  for (int n = 5; n <= 10; ++n) {
    EXPECT_TRUE(core->item("i" + std::to_string(n)));
    EXPECT_TRUE(stored(home, "i" + std::to_string(n)));
  }
  // i4 is not announced, since its row is still there.
  EXPECT_EQ(removed_ids(testing::drain(listener)), (std::vector<std::string>{"i1", "i2", "i3"}));
}

// An item's status on its way into the trash, and the status expected after. A plain move turns
// queued into paused and leaves idle and completed alone. With a reset, completed becomes idle,
// while failed and paused keep their status and lose only their progress.
struct TrashCase {
  DownloadStatus status;
  bool reset;
  DownloadStatus after;
};

class TrashItem : public ::testing::TestWithParam<TrashCase> {};

TEST_P(TrashItem, PausesActiveItemsAndResetsOnlyWhenAsked) {
  const TrashCase& c = GetParam();
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::plain_item("a", home.dir.path() / "dl");
  item.status = c.status;
  item.size = 10;
  item.downloaded = 5;
  item.resume = json::parse(R"({"part_path":"x"})").value();
  auto core = home.start_with({item});

  ASSERT_TRUE(core->trash_item("a", c.reset));
  // An unknown id is reported as false and not passed over, unlike in delete_items.
  EXPECT_FALSE(core->trash_item("unknown", c.reset));

  DownloadItem after = *core->item("a");
  EXPECT_TRUE(after.trashed);
  EXPECT_EQ(after.status, c.after);
  EXPECT_EQ(after.size, 10U);
  // A reset clears the 5 bytes and the resume state together; the size of 10 survives either way.
  EXPECT_EQ(after.downloaded, c.reset ? 0U : 5U);
  EXPECT_EQ(after.resume.has_value(), !c.reset);
  // The flag must be in the database as well, or the item would be back out of the trash at the
  // next start.
  auto rows = home.open_store().load_downloads();
  ASSERT_TRUE(rows && rows->size() == 1);
  EXPECT_TRUE(rows->front().trashed);
}

// Start-up turns downloading into paused, so the active statuses are those a start leaves alone.
INSTANTIATE_TEST_SUITE_P(Statuses, TrashItem,
                         ::testing::Values(TrashCase{DownloadStatus::queued, false, DownloadStatus::paused},
                                           TrashCase{DownloadStatus::idle, false, DownloadStatus::idle},
                                           TrashCase{DownloadStatus::failed, true, DownloadStatus::failed},
                                           TrashCase{DownloadStatus::completed, false, DownloadStatus::completed},
                                           TrashCase{DownloadStatus::completed, true, DownloadStatus::idle},
                                           TrashCase{DownloadStatus::paused, true, DownloadStatus::paused}),
                         [](const auto& info) {
                           // completed appears both with and without a reset, so the suffix is
                           // needed to keep the test names unique, as GoogleTest demands.
                           return std::string(store::status_name(info.param.status)) +
                                  (info.param.reset ? "Reset" : "Kept");
                         });

// A completed item named `name` in `folder`, whose file is not there.
DownloadItem finished(std::string id, const fs::path& folder, std::string name) {
  DownloadItem item = testing::plain_item(std::move(id), folder);
  item.status = DownloadStatus::completed;
  item.file_name = std::move(name);
  return item;
}

// Of the eight items only "deleted" qualifies: completed, not trashed, not a torrent, and missing
// from a folder that can be looked into. Each of the others breaks one of these conditions and
// must stay.
TEST(RemoveDeletedFiles, RemovesOnlyFilesMissingFromAFolderThatIsThere) {
  CoreHome home = CoreHome::make();
  const fs::path here = home.dir.path() / "here";
  // Never created, as with a drive that is not mounted: a missing folder says nothing about the
  // file.
  const fs::path unplugged = home.dir.path() / "unplugged";
  write_file(here / "kept.bin");
  write_file(home.dir.path() / "a-file");
  // The 300-character name exceeds the 255-byte limit of common Linux file systems, so its lookup
  // fails with an error other than "not found".
  std::vector<DownloadItem> items = {
      finished("deleted", here, "deleted.bin"),
      finished("kept", here, "kept.bin"),
      finished("drive-gone", unplugged, "x.bin"),
      finished("folder-is-a-file", home.dir.path() / "a-file", "x.bin"),
      // A lookup that fails for another reason than a missing file says nothing of the file.
      finished("name-too-long", here, std::string(300, 'n')),
      finished("torrent", here, "t.bin"),
  };
  // Relies on the torrent being last in the list above, so it has to come before the push_back
  // calls.
  items.back().kind = engine::records::DownloadKind::torrent;
  DownloadItem trashed = finished("trashed", here, "trashed.bin");
  trashed.trashed = true;
  items.push_back(trashed);
  DownloadItem paused = finished("paused", here, "paused.bin");
  paused.status = DownloadStatus::paused;
  items.push_back(paused);
  auto core = home.start_with(items);

  EXPECT_EQ(core->remove_deleted_files(), 0U);  // the setting is off
  EXPECT_TRUE(core->item("deleted"));

  // Changed on the running core, so the next call must heed the new value without a restart.
  ASSERT_TRUE(core->update_settings(json::parse(R"({"general":{"removeDeletedFiles":true}})").value()));
  log::CapturedLog log;
  EXPECT_EQ(core->remove_deleted_files(), 1U);
  EXPECT_FALSE(core->item("deleted"));
  EXPECT_FALSE(stored(home, "deleted"));
  for (const char* id : {"kept", "drive-gone", "folder-is-a-file", "name-too-long", "torrent", "trashed", "paused"}) {
    EXPECT_TRUE(core->item(id)) << id;
  }
  EXPECT_TRUE(log.contains("removed 1 downloads whose files were deleted"));
  // The first pass left nothing that qualifies, so a repeat removes nothing.
  EXPECT_EQ(core->remove_deleted_files(), 0U);
}

TEST(RemoveDeletedFiles, AFailedRemovalGivesNoneAndIsLogged) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({finished("deleted", home.dir.path(), "deleted.bin")});
  ASSERT_TRUE(core->update_settings(json::parse(R"({"general":{"removeDeletedFiles":true}})").value()));
  // Without a WHEN clause the trigger refuses the deletion of any row.
  testing::RawSql(home.data / "nuvex.db")
      .exec("CREATE TRIGGER refuse BEFORE DELETE ON downloads BEGIN SELECT RAISE(ABORT, 'refused'); END");
  log::CapturedLog log;
  // The count stays 0 although memory has already dropped the item, because the row could not be
  // deleted.
  EXPECT_EQ(core->remove_deleted_files(), 0U);
  EXPECT_TRUE(log.contains("could not remove downloads whose files were deleted: "));
  // Gone from memory, still stored: it comes back at the next start.
  EXPECT_FALSE(core->item("deleted"));
  EXPECT_TRUE(stored(home, "deleted"));
}

TEST(RemoveDeletedFiles, RunsOnceAtStartWhenTheSettingIsOn) {
  CoreHome home = CoreHome::make();
  testing::store_settings(home, [](settings::Settings& s) { s.general.remove_deleted_files = true; });
  auto core = home.start_with({finished("deleted", home.dir.path(), "deleted.bin")});
  // The pass may still be running when the start returns, hence the wait. It waits for the store
  // because memory is cleared first: once the row is gone, the check below cannot come too early.
  EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return !stored(home, "deleted"); }));
  EXPECT_FALSE(core->item("deleted"));
}

}  // namespace
}  // namespace nuvex::core::manager::core
