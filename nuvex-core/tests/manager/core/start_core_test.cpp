/*
 * Checks what starting a Core makes of the data folder it finds: a new one, one in use, one with
 * rows from an interrupted run, unreadable settings, a damaged database or unfinished file moves.
 * A test first prepares the folder, mostly through a store opened and closed in its own block,
 * then starts the Core and compares its memory with what the store now holds. Starts that should
 * succeed go through a helper that also makes the home wait for the Core's end; starts that should
 * fail call start_core directly and check the error text. The endpoint and the clipboard watcher
 * are replaced through hooks in the options.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/data_folder.hpp"
#include "nuvex-core/manager/placement/move_journal.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::core {
namespace {

using testing::CoreHome;
using nuvex::testing::fixtures::write_text_file;

// Keeps just the permission bits: a regular file's 0100600 becomes 0600. If stat fails, the zeroed
// struct gives 0, which matches none of the expected modes.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// A Core started in the home, which awaits its end when it goes.
std::shared_ptr<Core> started(const CoreHome& home, const CoreOptions& options) {
  auto core = start_core(options);
  // The streamed error() is evaluated only when the expectation fails, so it is not read from a
  // successful result.
  EXPECT_TRUE(core.has_value()) << core.error();
  if (!core) return nullptr;
  // Registers the Core with the home, which has to outlast it because the Core works on files
  // inside it.
  home.ends.watch(**core);
  return *core;
}

// The id is moved into the item first and the URL and file name are built from item.id, since the
// parameter is empty after the move. An id of "i0" gives the file name "i0.bin".
store::DownloadItem stored_item(std::string id, store::DownloadStatus status, std::int64_t added_at = 1) {
  store::DownloadItem item;
  item.id = std::move(id);
  item.url = "https://example.test/" + item.id;
  item.file_name = item.id + ".bin";
  item.save_dir = "/tmp";
  item.category = "other";
  item.status = status;
  item.added_at = added_at;
  return item;
}

TEST(StartCore, NewDataFolderIsLaidOutAndSeeded) {
  CoreHome home = CoreHome::make();
  auto core = started(home, home.options());
  ASSERT_TRUE(core);
  // The folder and the database are open to their owner alone.
  EXPECT_EQ(mode_of(home.data), 0700u);
  EXPECT_TRUE(std::filesystem::is_directory(home.data / "logs"));
  EXPECT_EQ(mode_of(home.data / "nuvex.db"), 0600u);
  EXPECT_FALSE(std::filesystem::exists(home.data / "ipc.json"));

  auto categories = core->store().load_categories();
  ASSERT_TRUE(categories.has_value());
  std::vector<std::string> ids;
  for (const auto& c : *categories) ids.push_back(c.id);
  // Compares the order as well as the names, so moving a seeded category fails here.
  EXPECT_EQ(ids, (std::vector<std::string>{"video", "music", "documents", "programs", "compressed", "images", "other"}));
  // Seeding has to reach both memory and the store, so the two are compared with each other, here
  // and for the queues below.
  EXPECT_EQ(core->categories(), *categories);

  auto queues = core->store().load_queues();
  ASSERT_TRUE(queues.has_value());
  ASSERT_EQ(queues->size(), 1u);
  EXPECT_EQ((*queues)[0].id, "main");
  EXPECT_EQ((*queues)[0].name, "Main queue");
  EXPECT_EQ((*queues)[0].max_concurrent, 3u);
  EXPECT_TRUE((*queues)[0].builtin);
  EXPECT_EQ(core->queues(), *queues);

  auto row = core->store().get_setting("settings");
  ASSERT_TRUE(row.has_value());
  // The read works but finds no row: a start does not write the settings, and the defaults live in
  // memory until the first update.
  EXPECT_FALSE(row->has_value());
  EXPECT_EQ(core->settings(), settings::Settings::defaults(home.options().download_dir));
  EXPECT_TRUE(core->bootstrap().items.empty());
}

// Two Cores on one folder would run the same downloads into the same part files.
TEST(StartCore, ASecondCoreOnTheSameDataFolderIsRefusedUntilTheFirstHasGone) {
  CoreHome home = CoreHome::make();
  auto first = started(home, home.options());
  ASSERT_TRUE(first);

  auto second = start_core(home.options());
  ASSERT_FALSE(second.has_value());
  // Both Cores belong to this test process, so the holder named in the message is its own pid. The
  // lock therefore also keeps out a second Core inside one process.
  EXPECT_EQ(second.error(), "the data folder " + home.data.string() +
                                " is in use by another VANDU (data folder lock held by process " +
                                std::to_string(::getpid()) + ")");
  EXPECT_TRUE(first->store().load_queues().has_value());  // the first one goes on untouched

  first->shutdown();
  // Shutting down is not enough to free the folder; the Core itself must have ended before the
  // third start can succeed.
  ASSERT_TRUE(testing::let_core_end(first));
  auto third = started(home, home.options());
  EXPECT_TRUE(third);
}

TEST(StartCore, UserQueuesOnlyGetNoMainQueueAndEmptyCategoriesAreSeeded) {
  CoreHome home = CoreHome::make();
  store::Queue mine;
  mine.id = "nightly";
  mine.name = "Nightly";
  mine.max_concurrent = 1;
  {
    // The block closes this store before the Core opens the same database.
    store::Store store = home.open_store();
    ASSERT_TRUE(store.upsert_queue(mine).has_value());
  }
  auto core = started(home, home.options());
  ASSERT_TRUE(core);
  // The main queue is seeded when there are no queues at all, so one stored queue is enough to
  // keep it out. Categories are judged separately and still get their seven.
  EXPECT_EQ(core->queues(), std::vector<store::Queue>{mine});
  EXPECT_EQ(core->store().load_queues().value(), std::vector<store::Queue>{mine});
  EXPECT_EQ(core->categories().size(), 7u);
}

TEST(StartCore, InterruptedItemsArePausedInMemoryAndInTheStore) {
  using S = store::DownloadStatus;
  // One row of the table: the status written before the start and the status expected after it.
  struct Case {
    S stored;
    S after;
  };
  // The five statuses that mean waiting or working become paused, because nothing is running after
  // a start. The other four already describe an item at rest and stay as they are.
  const std::vector<Case> cases{{S::queued, S::paused},    {S::connecting, S::paused}, {S::downloading, S::paused},
                                {S::retrying, S::paused},  {S::processing, S::paused}, {S::idle, S::idle},
                                {S::paused, S::paused},    {S::completed, S::completed}, {S::failed, S::failed}};
  CoreHome home = CoreHome::make();
  {
    store::Store store = home.open_store();
    // An id is built from the case's index, so "i0" leads back to the first case when the results
    // are checked.
    for (std::size_t i = 0; i < cases.size(); ++i) {
      ASSERT_TRUE(store.upsert_download(stored_item("i" + std::to_string(i), cases[i].stored)).has_value());
    }
  }
  auto core = started(home, home.options());
  ASSERT_TRUE(core);
  // Read again from the store, so a status corrected in memory alone would be noticed.
  auto reread = core->store().load_downloads();
  ASSERT_TRUE(reread.has_value());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string id = "i" + std::to_string(i);
    SCOPED_TRACE(std::string(store::status_name(cases[i].stored)));
    ASSERT_TRUE(core->item(id).has_value());
    EXPECT_EQ(core->item(id)->status, cases[i].after);
    // Searches by id, so the check does not depend on the order in which rows are loaded.
    auto it = std::find_if(reread->begin(), reread->end(), [&](const auto& item) { return item.id == id; });
    ASSERT_NE(it, reread->end());
    EXPECT_EQ(it->status, cases[i].after);
  }
  EXPECT_FALSE(core->item("nope").has_value());
}

TEST(StartCore, UnreadableSettingsRowGivesDefaultsAndIsKeptWithAWarning) {
  CoreHome home = CoreHome::make();
  // One closing brace is missing, so the text as a whole is not JSON and no single key can be
  // saved from it.
  const std::string broken = R"({"downloads": {"maxConnections": "many"})";
  {
    store::Store store = home.open_store();
    ASSERT_TRUE(store.put_setting("settings", broken).has_value());
  }
  // Must exist before the start, since the warning is logged while the Core is being made.
  log::CapturedLog captured;
  auto core = started(home, home.options());
  ASSERT_TRUE(core);
  EXPECT_EQ(core->settings(), settings::Settings::defaults(home.options().download_dir));
  // The row itself is left alone and a copy goes under a second key, so the old text survives when
  // a later update overwrites "settings".
  EXPECT_EQ(core->store().get_setting("settings").value(), broken);
  EXPECT_EQ(core->store().get_setting("settings.unreadable").value(), broken);
  EXPECT_TRUE(captured.contains("settings row unreadable; using defaults: "));
}

TEST(StartCore, AWrongTypedSettingDefaultsAloneAndTheRowIsKeptWithAWarning) {
  CoreHome home = CoreHome::make();
  // Valid JSON with one wrong type: closeToTray is a text where a boolean belongs. The other two
  // values are usable and must come through.
  const std::string partly = R"({"general":{"closeToTray":"yes","startMinimized":true},"downloads":{"maxSimultaneous":7}})";
  {
    store::Store store = home.open_store();
    ASSERT_TRUE(store.put_setting("settings", partly).has_value());
  }
  log::CapturedLog captured;
  auto core = started(home, home.options());
  ASSERT_TRUE(core);
  settings::Settings defaults = settings::Settings::defaults(home.options().download_dir);
  EXPECT_TRUE(core->settings().general.start_minimized);
  EXPECT_EQ(core->settings().downloads.max_simultaneous, 7u);
  // Only the key with the wrong type falls back, and the warning names it by its path.
  EXPECT_EQ(core->settings().general.close_to_tray, defaults.general.close_to_tray);
  EXPECT_EQ(core->store().get_setting("settings.unreadable").value(), partly);
  EXPECT_TRUE(captured.contains("settings row partly unreadable; these took their defaults: general.closeToTray"));
}

// A page of the downloads' rows overwritten: the start names the file, the step and the way out;
// the recovery keeps the damaged file and the next start lists the rows that could be read.
TEST(StartCore, ADamagedDatabaseIsNamedAndRecoveredOnRequest) {
  CoreHome home = CoreHome::make();
  constexpr int kItems = 200;
  {
    store::Store store = home.open_store();
    std::vector<store::DownloadItem> items;
    for (int n = 0; n < kItems; ++n) {
      items.push_back(stored_item("d" + std::to_string(1000 + n), store::DownloadStatus::paused, n));
      // The long description spreads the rows out: with over 900 bytes each, at most four fit into
      // a page of 4096, so 200 rows need about fifty pages. Losing one page then costs a few rows
      // and not the table. The marker makes a row findable in the raw file.
      items.back().description = "marker-" + std::to_string(1000 + n) + "-" + std::string(900, 'x');
    }
    ASSERT_TRUE(store.upsert_downloads(items).has_value());
  }
  const std::filesystem::path db = home.data / "nuvex.db";
  std::string bytes;
  {
    // The file is read after the store has closed, so the rows are in the database file itself and
    // not just in its log.
    std::ifstream in(db, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Integer division rounds the marker's offset down to the start of its page: an offset of 10000
  // gives 10000 / 4096 = 2, so 8192. The marker is that of the hundred-and-first row, well away
  // from both ends.
  const std::size_t page = bytes.find("marker-1100-") / 4096 * 4096;
  // A fixed pattern instead of random bytes, so the damage is the same in each run. The first
  // bytes are 7, 158 and 53.
  for (std::size_t i = 0; i < 4096; ++i) bytes[page + i] = static_cast<char>((i * 151 + 7) & 0xFF);
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // start below.
  std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;

  auto refused = start_core(home.options());
  // The start stops here and does not go on with a shortened list, which would look as if
  // downloads had vanished.
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().starts_with("read the downloads: the database " + db.string() + " is damaged (")) << refused.error();
  EXPECT_NE(refused.error().find("start VANDU once with --recover-database"), std::string::npos) << refused.error();

  // Runs while no Core holds the folder; the same call is refused further down, once one does.
  auto recovered = recover_data_folder_database(home.data, home.protection, std::chrono::system_clock::now());
  ASSERT_TRUE(recovered.has_value()) << recovered.error();
  EXPECT_NE(recovered->find("The damaged database was kept as " + db.string() + ".damaged-"), std::string::npos) << *recovered;
  auto core = started(home, home.options());
  ASSERT_TRUE(core);
  const std::size_t listed = core->bootstrap().items.size();
  // The count is given as a range because the number of lost rows depends on how they fall into
  // pages: more than 100 of the 200 must survive, and fewer than 200 shows that the damage hit
  // rows.
  EXPECT_GT(listed, static_cast<std::size_t>(kItems / 2));
  EXPECT_LT(listed, static_cast<std::size_t>(kItems));
  // The first and the last row lie far from the damaged page, so reading must have gone on past
  // the gap.
  EXPECT_TRUE(core->item("d1000").has_value());
  EXPECT_TRUE(core->item("d" + std::to_string(1000 + kItems - 1)).has_value());

  // With a Core running the recovery must refuse, or it would replace a database that is in use.
  auto while_running = recover_data_folder_database(home.data, home.protection, std::chrono::system_clock::now());
  ASSERT_FALSE(while_running.has_value());
  EXPECT_NE(while_running.error().find("is in use by another VANDU"), std::string::npos) << while_running.error();
  EXPECT_NE(while_running.error().find("quit it before recovering the database"), std::string::npos) << while_running.error();
}

TEST(StartCore, ExtensionRecordsAreRead) {
  CoreHome home = CoreHome::make();
  std::filesystem::create_directories(home.data);
  // The first line is the version and the second the install type; the spaces around the version
  // are to be trimmed.
  ASSERT_TRUE(write_text_file(home.data / "extension-version", " 2.4.1 \nnormal\n").has_value());
  // The leading plus sign and the line break must not stop the number from being read as 42.
  ASSERT_TRUE(write_text_file(home.data / "extension-seen", "+42\n").has_value());
  // A negative number is passed on as it stands, neither dropped nor raised to zero.
  ASSERT_TRUE(write_text_file(home.data / "extension-browsers.json", R"({"chrome": 17, "firefox": -1})").has_value());
  auto core = started(home, home.options());
  ASSERT_TRUE(core);
  EXPECT_EQ(core->extension_version(), "2.4.1");
  EXPECT_EQ(core->extension_install_type(), "normal");
  EXPECT_EQ(core->extension_seen(), 42);
  EXPECT_EQ(core->extension_browsers(), (std::map<std::string, std::int64_t>{{"chrome", 17}, {"firefox", -1}}));
}

TEST(StartCore, MissingExtensionRecordsGiveEmptyValues) {
  CoreHome home = CoreHome::make();
  auto core = started(home, home.options());
  ASSERT_TRUE(core);
  // Missing texts come back as nullopt, while the missing number becomes 0 and the missing map is
  // empty.
  EXPECT_EQ(core->extension_version(), std::nullopt);
  EXPECT_EQ(core->extension_install_type(), std::nullopt);
  EXPECT_EQ(core->extension_seen(), 0);
  EXPECT_TRUE(core->extension_browsers().empty());
}

TEST(StartCore, SwitchesOffStartNeitherEndpointNorWatcher) {
  CoreHome home = CoreHome::make();
  CoreOptions options = home.options();
  int endpoint_calls = 0;
  int watcher_calls = 0;
  // Both hooks are set although the two switches stay off, so the zero counts come from the
  // switches and not from absent hooks.
  options.start_endpoint = [&](const std::shared_ptr<Core>&, const std::filesystem::path&) {
    ++endpoint_calls;
    return std::expected<endpoint::IpcServer, std::string>(std::unexpected("not to be asked"));
  };
  options.clipboard_watcher = [&](std::weak_ptr<Core>) {
    ++watcher_calls;
    return std::make_shared<std::stop_source>();
  };
  auto core = started(home, options);
  ASSERT_TRUE(core);
  EXPECT_EQ(endpoint_calls, 0);
  EXPECT_EQ(watcher_calls, 0);
  EXPECT_EQ(core->ipc_port(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(home.data / "ipc.json"));
}

TEST(StartCore, SwitchesOnStartEndpointAndWatcherOnce) {
  CoreHome home = CoreHome::make();
  CoreOptions options = home.options();
  options.serve_endpoint = true;
  options.watch_clipboard = true;
  std::filesystem::path ipc_json;
  // Held weakly, so the test's record does not become another owner that keeps the Core alive.
  std::weak_ptr<Core> seen;
  std::optional<std::uint16_t> port;
  options.start_endpoint = [&](const std::shared_ptr<Core>& core, const std::filesystem::path& path) {
    ipc_json = path;
    // Starts the real endpoint and notes its path and port on the way, so the Core's own answer
    // can be compared with what the server reported.
    auto server = start_loopback_endpoint(core, path);
    if (server) port = server->info().port;
    return server;
  };
  options.clipboard_watcher = [&](std::weak_ptr<Core> core) {
    seen = core;
    return std::make_shared<std::stop_source>();
  };
  auto core = started(home, options);
  ASSERT_TRUE(core);
  ASSERT_TRUE(port.has_value());
  EXPECT_EQ(core->ipc_port(), port);
  EXPECT_EQ(ipc_json, home.data / "ipc.json");
  EXPECT_TRUE(std::filesystem::exists(ipc_json));
  // The watcher must have been given this very Core, not some other instance.
  EXPECT_EQ(seen.lock(), core);
}

TEST(StartCore, AWatcherThatCannotStartFailsTheStart) {
  CoreHome home = CoreHome::make();
  CoreOptions options = home.options();
  options.watch_clipboard = true;
  // A watcher that was asked for and cannot start ends the whole start, unlike a failed endpoint,
  // which is only logged.
  options.clipboard_watcher = [](std::weak_ptr<Core>) -> std::expected<ClipboardStop, std::string> {
    return std::unexpected("spawn clipboard thread: Resource temporarily unavailable");
  };
  auto core = start_core(options);
  ASSERT_FALSE(core.has_value());
  // The hook's text arrives unchanged, without a prefix.
  EXPECT_EQ(core.error(), "spawn clipboard thread: Resource temporarily unavailable");
}

TEST(StartCore, FailedEndpointIsLoggedAndTheStartGoesOn) {
  CoreHome home = CoreHome::make();
  CoreOptions options = home.options();
  options.serve_endpoint = true;
  options.start_endpoint = [](const std::shared_ptr<Core>&, const std::filesystem::path&) {
    return std::expected<endpoint::IpcServer, std::string>(std::unexpected("bind: refused"));
  };
  log::CapturedLog captured;
  auto core = started(home, options);
  ASSERT_TRUE(core);
  // The Core runs without a port, so callers have to expect an empty value even when the endpoint
  // was switched on.
  EXPECT_EQ(core->ipc_port(), std::nullopt);
  EXPECT_TRUE(captured.contains("browser IPC unavailable: bind: refused"));
}

TEST(StartCore, DataFolderBelowARegularFileFails) {
  CoreHome home = CoreHome::make();
  ASSERT_TRUE(write_text_file(home.dir / "plain", "x").has_value());
  CoreOptions options = home.options();
  // A regular file stands where a parent folder is needed, so the folder cannot be created
  // whatever rights the test runs with.
  options.data_dir = home.dir / "plain" / "data";
  auto core = start_core(options);
  ASSERT_FALSE(core.has_value());
  // rfind with position 0 tests for a prefix. What follows it comes from the system and is left
  // out of the comparison.
  EXPECT_EQ(core.error().rfind("create data dir: ", 0), 0u) << core.error();
}

TEST(StartCore, DatabaseThatIsAFolderFails) {
  CoreHome home = CoreHome::make();
  // Creates the data folder as well, so the start gets past that step and fails at opening the
  // database.
  std::filesystem::create_directories(home.data / "nuvex.db");
  auto core = start_core(home.options());
  ASSERT_FALSE(core.has_value());
  EXPECT_EQ(core.error().rfind("open database: ", 0), 0u) << core.error();
}

}  // namespace
}  // namespace nuvex::core::manager::core

namespace nuvex::core::manager::core {
namespace {

void write_file(const std::filesystem::path& path, std::string_view text) {
  // An ofstream does not create folders, so the parents have to be there first.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A run killed in the middle of moving items' files to another folder: the next start finds each
// file where it is whole and the row follows it; the copy's temporary file is gone (both used to
// stay: the row named the old place of a file that had moved, and the temporary file was never
// removed).
TEST(StartCore, AMoveTheLastRunLeftEndsWhereTheFileIsWhole) {
  namespace fs = std::filesystem;
  CoreHome home = CoreHome::make();
  const fs::path old_dir = home.dir.path() / "old";
  const fs::path new_dir = home.dir.path() / "new";
  // A finished file whose copy came into place before its source was removed.
  store::DownloadItem moved = stored_item("moved", store::DownloadStatus::completed);
  // The row still names the old folder, as it would if the run had ended before updating it. Both
  // folders hold the whole file.
  moved.save_dir = old_dir;
  write_file(old_dir / "moved.bin", "whole");
  write_file(new_dir / "moved.bin", "whole");
  // A paused download whose part file was being copied.
  store::DownloadItem copying = stored_item("copying", store::DownloadStatus::paused);
  copying.save_dir = old_dir;
  // The segment stands at 4 of 10 bytes, which matches the four bytes of "half" written below, so
  // the old part file agrees with its state.
  const std::string state = R"({"version":1,"kind":"http","url":"https://example.test/copying","final_url":null,)"
                            R"("part_path":")" + (old_dir / "copying.bin.vandupart").string() +
                            R"(","final_path":")" + (old_dir / "copying.bin").string() +
                            R"(","total_size":10,"etag":null,"last_modified":null,"resumable":true,)"
                            R"("segments":[{"start":0,"pos":4,"end":10}],"media":null})";
  copying.resume = json::parse(state).value();
  write_file(old_dir / "copying.bin.vandupart", "half");
  // Two of the four bytes: a copy that was cut off under its temporary name and has not reached
  // its final one.
  write_file(new_dir / ".vandu-move-Xy12Zw", "ha");
  {
    store::Store store = home.open_store();
    ASSERT_TRUE(store.upsert_download(moved).has_value());
    ASSERT_TRUE(store.upsert_download(copying).has_value());
  }
  // Puts the moves into the journal without ending them, which is how a killed run leaves them.
  // For the finished file `to` and `target` are the same; for the paused one `to` is the part file
  // and `target` the name it will have when complete.
  ASSERT_TRUE(placement::begin_move(home.data, {.id = "moved", .from = old_dir / "moved.bin", .to = new_dir / "moved.bin",
                                                .target = new_dir / "moved.bin"}));
  ASSERT_TRUE(placement::begin_move(home.data, {.id = "copying", .from = old_dir / "copying.bin.vandupart",
                                                .to = new_dir / "copying.bin.vandupart", .target = new_dir / "copying.bin"}));

  auto core = started(home, home.options());
  ASSERT_TRUE(core);
  ASSERT_TRUE(core->item("moved"));
  // The copy is complete at the new place, so the row is moved there and the leftover source is
  // removed.
  EXPECT_EQ(core->item("moved")->save_dir, new_dir);
  EXPECT_FALSE(fs::exists(old_dir / "moved.bin"));
  EXPECT_TRUE(fs::exists(new_dir / "moved.bin"));
  ASSERT_TRUE(core->item("copying"));
  // Here the source is the whole one, so the row, its resume data and the part file stay in the
  // old folder.
  EXPECT_EQ(core->item("copying")->save_dir, old_dir);
  EXPECT_EQ(core->item("copying")->resume, copying.resume);
  EXPECT_TRUE(fs::exists(old_dir / "copying.bin.vandupart"));
  EXPECT_FALSE(fs::exists(new_dir / ".vandu-move-Xy12Zw"));
  // The journal must be empty afterwards, or the next start would settle the same moves again.
  EXPECT_TRUE(placement::pending_moves(home.data).empty());
  // The store says the same.
  auto rows = core->store().load_downloads();
  ASSERT_TRUE(rows);
  for (const auto& row : *rows) {
    if (row.id == "moved") {
      EXPECT_EQ(row.save_dir, new_dir);
    }
  }
}

}  // namespace
}  // namespace nuvex::core::manager::core
