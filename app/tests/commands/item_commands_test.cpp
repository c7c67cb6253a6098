/*
 * Runs the item and path commands by name through the dispatcher, over a real Core, and compares
 * their JSON replies and error texts exactly. A test builds its own CoreApp, adds items straight
 * to the Core, sends a command with call, and unwraps the reply with json_of when it should
 * succeed or error_of when it should fail. The reply is only half of the check: the tests then
 * look at the Core's items, its store, the disk or the recording opener to see what the command
 * did or left alone. The opener records its requests, so paths can be compared without starting a
 * desktop program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "support/items.hpp"

#include "nuvex-core/store/store.hpp"

namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
using core::store::DownloadStatus;
using testing::add_idle_item;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::id_args;
using testing::json_of;
using testing::write_file;

// The path goes into the JSON text unescaped, so p must hold no quote or backslash.
std::string path_args(const fs::path& p) { return "{\"path\":\"" + p.string() + "\"}"; }

// Both flags are true on purpose: if an empty list were taken to mean every item, the one item
// here would be lost, and the checks after the call would show it.
TEST(DeleteItemsCommand, EmptyIdsAnswerNullAndChangeNothing) {
  CoreApp c = CoreApp::make();
  std::string id = add_idle_item(*c.core, "a.bin", c.dir.path() / "dl");
  EXPECT_EQ(json_of(call(c.app, "delete_items", R"({"ids":[],"deleteFiles":true,"permanent":true})")), "null");
  ASSERT_TRUE(c.core->item(id).has_value());
  EXPECT_FALSE(c.core->item(id)->trashed);
}

TEST(DeleteItemsCommand, AMissingOrMistypedDeleteFilesIsRefusedBeforeAnythingIsDeleted) {
  CoreApp c = CoreApp::make();
  std::string id = add_idle_item(*c.core, "a.bin", c.dir.path() / "dl");
  // Only the key and its array, without braces, so that the cases can add other fields. With the
  // id "7" the first case reads {"ids":["7"],"permanent":true}.
  const std::string ids = "\"ids\":[\"" + id + "\"]";
  struct Case {
    std::string args;
    std::string error;
  };
  // Both cases name a real item and ask for permanent removal, so a command that acted before it
  // had read all of its arguments would be caught by the missing item.
  const Case cases[] = {
      {"{" + ids + ",\"permanent\":true}",
       "invalid args `deleteFiles` for command `delete_items`: missing field `deleteFiles`"},
      {"{" + ids + ",\"deleteFiles\":\"yes\",\"permanent\":true}",
       "invalid args `deleteFiles` for command `delete_items`: invalid type: string \"yes\", expected a boolean"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(error_of(call(c.app, "delete_items", k.args)), k.error) << k.args;
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(c.core->item(id).has_value()) << k.args;
    EXPECT_FALSE(c.core->item(id)->trashed) << k.args;
  }
}

// Argument errors come before any Core operation, with the Core in place.
TEST(ItemCommands, MistypedArgumentsAreRefusedWithTheirKeyNamed) {
  CoreApp c = CoreApp::make();
  struct Case {
    std::string_view name;
    std::string_view args;
    std::string_view error;
  };
  // Empty id lists and the unknown id "x" show that arguments are checked even when there is
  // nothing to act on. In the second case both ids and deleteFiles have the wrong type and the
  // error names ids, which fixes the order in which they are read.
  const Case cases[] = {
      {"move_in_queue", R"({"ids":[],"delta":1.5})",
       "invalid args `delta` for command `move_in_queue`: invalid type: floating point `1.5`, expected i64"},
      {"delete_items", R"({"ids":"a","deleteFiles":1})",
       "invalid args `ids` for command `delete_items`: invalid type: string \"a\", expected a sequence"},
      {"delete_items", R"({"ids":[],"permanent":false})",
       "invalid args `deleteFiles` for command `delete_items`: missing field `deleteFiles`"},
      {"update_item", R"({"id":"x","patch":[1]})",
       "invalid args `patch` for command `update_item`: invalid type: sequence, expected a map"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " " + std::string(k.args));
    EXPECT_EQ(error_of(call(c.app, std::string(k.name), k.args)), k.error);
  }
}

// Three items take three paths: one is finished, one is finished and already trashed, one is never
// finished. The first command moves only the finished one to the trash, and the second then finds
// two items there.
TEST(BulkRemovalCommands, RemoveCompletedSparesTheTrashAndEmptyTrashRemovesForGoodKeepingFiles) {
  CoreApp c = CoreApp::make();
  const fs::path dl = c.dir.path() / "dl";
  std::string done = add_idle_item(*c.core, "done.bin", dl);
  std::string trashed_done = add_idle_item(*c.core, "old.bin", dl);
  std::string idle = add_idle_item(*c.core, "idle.bin", dl);
  // The files are put on disk here so that the end of the test can tell removing an item from
  // deleting its file.
  write_file(dl / "done.bin");
  write_file(dl / "old.bin");
  ASSERT_TRUE(c.core->finish_item(done, std::nullopt).has_value());
  ASSERT_TRUE(c.core->finish_item(trashed_done, std::nullopt).has_value());
  ASSERT_TRUE(c.core->trash_item(trashed_done, false));

  EXPECT_EQ(json_of(call(c.app, "remove_completed")), "null");
  EXPECT_TRUE(c.core->item(done)->trashed);  // the trash is in use by default
  // Reading the status also proves that the item still exists. Had the command removed trashed
  // items for good, there would be nothing here to read.
  EXPECT_EQ(c.core->item(trashed_done)->status, DownloadStatus::completed);  // left alone
  EXPECT_FALSE(c.core->item(idle)->trashed);

  EXPECT_EQ(json_of(call(c.app, "empty_trash")), "null");
  EXPECT_FALSE(c.core->item(done).has_value());
  EXPECT_FALSE(c.core->item(trashed_done).has_value());
  EXPECT_TRUE(c.core->item(idle).has_value());
  EXPECT_TRUE(fs::exists(dl / "done.bin"));
  EXPECT_TRUE(fs::exists(dl / "old.bin"));
  // Reads the stored rows rather than the Core's items, so the removal must have reached the store
  // too. Three items less the two from the trash leave one row.
  auto rows = c.core->store().load_downloads();
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->size(), 1U);

  EXPECT_EQ(json_of(call(c.app, "empty_trash")), "null");  // an empty trash
  EXPECT_TRUE(c.core->item(idle).has_value());
}

// The details command treats a missing item as an empty answer, while the commands that act on an
// item treat it as an error. The opener's two empty lists show that an unknown id never gets as
// far as the desktop.
TEST(ItemCommands, AnUnknownIdAnswersUnknownItemExceptItemDetailsWhichAnswersNull) {
  CoreApp c = CoreApp::make();
  for (const char* name : {"open_item", "reveal_item", "redownload"}) {
    EXPECT_EQ(error_of(call(c.app, name, id_args("nope"))), "unknown item") << name;
  }
  EXPECT_EQ(error_of(call(c.app, "update_item", R"({"id":"nope","patch":{"description":"x"}})")), "unknown item");
  EXPECT_EQ(json_of(call(c.app, "item_details", id_args("nope"))), "null");
  EXPECT_TRUE(c.app->recording_opener().opened().empty());
  EXPECT_TRUE(c.app->recording_opener().revealed().empty());
}

TEST(ItemCommands, UpdateItemAnswersTheUpdatedItemAndItemDetailsItsRecord) {
  CoreApp c = CoreApp::make();
  std::string id = add_idle_item(*c.core, "a.bin", c.dir.path() / "dl");
  std::string reply = json_of(call(c.app, "update_item", "{\"id\":\"" + id + "\",\"patch\":{\"description\":\"new\"}}"));
  EXPECT_NE(reply.find("\"description\":\"new\""), std::string::npos) << reply;
  EXPECT_EQ(c.core->item(id)->description, "new");
  // The patch is a proper map and connections is a number, so this is not an argument error: the
  // value 300 is refused with a text that names neither the field nor the command.
  EXPECT_EQ(error_of(call(c.app, "update_item", "{\"id\":\"" + id + "\",\"patch\":{\"connections\":300}}")),
            "invalid patch");
  std::string details = json_of(call(c.app, "item_details", id_args(id)));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check: the record must open with its item.
  EXPECT_EQ(details.rfind("{\"item\":{", 0), 0U) << details;
}

TEST(ItemCommands, OpenItemHandsTheItemsFileToTheOpenerAndPassesItsFailureOn) {
  CoreApp c = CoreApp::make();
  const fs::path dl = c.dir.path() / "dl";
  std::string id = add_idle_item(*c.core, "a.bin", dl);
  EXPECT_EQ(json_of(call(c.app, "open_item", id_args(id))), "null");  // not looked at first
  EXPECT_EQ(c.app->recording_opener().opened(), std::vector<fs::path>{dl / "a.bin"});
  // From here the opener reports this failure, and the command must answer with the same words,
  // unchanged.
  c.app->recording_opener().fail_with("no handler");
  EXPECT_EQ(error_of(call(c.app, "open_item", id_args(id))), "no handler");
}

TEST(ItemCommands, RevealItemShowsAnExistingFileAndRecreatesAndOpensAFolderThatIsGone) {
  CoreApp c = CoreApp::make();
  const fs::path dl = c.dir.path() / "dl" / "deep";
  std::string id = add_idle_item(*c.core, "a.bin", dl);
  write_file(dl / "a.bin");
  EXPECT_EQ(json_of(call(c.app, "reveal_item", id_args(id))), "null");
  EXPECT_EQ(c.app->recording_opener().revealed(), std::vector<fs::path>{dl / "a.bin"});

  // Removes the parent too, so both dl and deep are gone and the command has to create two levels,
  // not one.
  fs::remove_all(c.dir.path() / "dl");
  EXPECT_EQ(json_of(call(c.app, "reveal_item", id_args(id))), "null");
  EXPECT_TRUE(fs::is_directory(dl));
  // The folder comes back but the file does not, and so the folder is opened instead of the file
  // being revealed.
  EXPECT_TRUE(fs::is_empty(dl));
  EXPECT_EQ(c.app->recording_opener().opened(), std::vector<fs::path>{dl});
}

// The outcomes go from best to worst: the file exists and is revealed, only its folder exists and
// is opened, or neither exists and the answer is an error.
TEST(PathCommands, RevealPathFallsBackToTheParentFolderOrSaysTheFolderIsGone) {
  CoreApp c = CoreApp::make();
  const fs::path folder = c.dir.path() / "files";
  write_file(folder / "kept.txt");
  EXPECT_EQ(json_of(call(c.app, "reveal_path", path_args(folder / "kept.txt"))), "null");
  EXPECT_EQ(c.app->recording_opener().revealed(), std::vector<fs::path>{folder / "kept.txt"});

  EXPECT_EQ(json_of(call(c.app, "reveal_path", path_args(folder / "deleted.txt"))), "null");
  EXPECT_EQ(c.app->recording_opener().opened(), std::vector<fs::path>{folder});

  std::string gone = error_of(call(c.app, "reveal_path", path_args(c.dir.path() / "no-folder" / "x.txt")));
  // The three escaped bytes are the UTF-8 form of the curly apostrophe. The last escape ends at
  // the t, which is no hex digit, so no extra byte slips in.
  EXPECT_EQ(gone, "The folder isn\xE2\x80\x99t there any more");
  EXPECT_NE(gone.find("\xE2\x80\x99"), std::string::npos);
  // A bare name has an empty parent path, which is answered like a folder that is gone.
  EXPECT_EQ(error_of(call(c.app, "reveal_path", R"({"path":"relative-name"})")),
            "The folder isn\xE2\x80\x99t there any more");
}

TEST(PathCommands, OpenFileOpensOnlyAnExistingFile) {
  CoreApp c = CoreApp::make();
  const fs::path folder = c.dir.path() / "files";
  write_file(folder / "kept.txt");
  EXPECT_EQ(json_of(call(c.app, "open_file", path_args(folder / "kept.txt"))), "null");
  EXPECT_EQ(c.app->recording_opener().opened(), std::vector<fs::path>{folder / "kept.txt"});
  // A folder exists but is no file, so it gets the same answer as a missing path.
  for (const fs::path& p : {folder, folder / "missing.txt"}) {
    std::string text = error_of(call(c.app, "open_file", path_args(p)));
    EXPECT_EQ(text, "The file isn\xE2\x80\x99t there any more") << p;
    // "The file isn" is 12 bytes long, so the apostrophe takes bytes 12 to 14.
    EXPECT_EQ(text.substr(12, 3), "\xE2\x80\x99") << p;
  }
  // Still the one entry from the successful call: neither refusal reached the opener.
  EXPECT_EQ(c.app->recording_opener().opened().size(), 1U);
}

}  // namespace
}  // namespace nuvex::app::commands
