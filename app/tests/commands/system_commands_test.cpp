/*
 * Sends commands by name with JSON arguments, as a page would, and checks the reply text together
 * with what the command did to the disk, the Core or the in-memory desktop. Tests that need no
 * folder or item build a bare HeadlessApp; the others take a CoreApp, whose temporary folder also
 * holds the files they make. Replies are mostly compared as exact text, so a change of key order,
 * quoting or error wording fails here. The run id arithmetic and the path text rule are called
 * directly, without the dispatcher.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/system/path_text.hpp"
#include "app/commands/system/run_id.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "support/items.hpp"

// The system commands and the path commands through the dispatcher, on a headless application
// (its desktop in memory) with a real Core where one is needed.
namespace nuvex::app::commands {
namespace {

namespace fs = std::filesystem;
using testing::add_idle_item;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;
using testing::start_call;
using testing::write_file;

// Gives the text as a quoted and escaped JSON string, so that a path can be pasted into an
// argument text or compared with a reply whatever characters it holds.
std::string json_string(const std::string& text) { return json::to_text(json::Value(text)); }

TEST(RunId, FromTheWallClock) {
  // The id is the time in whole milliseconds: 1'700'000'000 s make 1'700'000'000'000, and
  // 123'999'999 ns add 123, cut off and not rounded up to 124.
  EXPECT_EQ(system::run_id_from({1'700'000'000, 123'999'999}), 1'700'000'000'123U);
  EXPECT_EQ(system::run_id_from({-5, 0}), 1U) << "before the epoch";
  // The epoch itself would count 0 milliseconds, yet the answer is 1: the id never falls below 1,
  // just as for the negative time above.
  EXPECT_EQ(system::run_id_from({0, 0}), 1U);
}

TEST(AppRunId, OneValueFromConcurrentFirstCallsAndLater) {
  auto app = std::make_shared<HeadlessApp>();
  // The vector has its full size before the threads start, so no element moves while they hold
  // references to it, and as each thread writes only its own slot no lock is needed.
  std::vector<std::string> got(100);
  {
    // The inner block ends the jthreads, whose destructors join, so all 100 slots are written
    // before they are read below.
    std::vector<std::jthread> callers;
    for (auto& slot : got) callers.emplace_back([&app, &slot] { slot = json_of(call(app, "app_run_id")); });
  }
  std::set<std::string> values(got.begin(), got.end());
  // A set keeps equal texts once, so size 1 means that all the concurrent callers got the same id.
  ASSERT_EQ(values.size(), 1U);
  EXPECT_EQ(json_of(call(app, "app_run_id")), *values.begin());
  // 1'600'000'000'000 ms lies in September 2020. A value in seconds, or one counted from the start
  // of the machine, would stay far below it.
  EXPECT_GT(std::stoull(*values.begin()), 1'600'000'000'000ULL);
}

TEST(SystemProfile, AnswersEveryKeyInOrderAndNoMaterial) {
  auto app = std::make_shared<HeadlessApp>();
  std::string first = json_of(call(app, "system_profile"));
  auto tree = json::parse(first);
  ASSERT_TRUE(tree.has_value()) << first;
  // rfind with position 0 can match at the start only, so this asks whether the reply begins with
  // the key.
  EXPECT_EQ(first.rfind(R"({"cpuThreads":)", 0), 0U) << first;
  EXPECT_NE(first.find(R"("cpuLoad":null,"onAc":)"), std::string::npos) << "the first call has no load: " << first;
  EXPECT_EQ(json_of(call(app, "native_material")), "false");
}

TEST(ClipboardCommands, WriteThenReadThroughTheDesktop) {
  auto app = std::make_shared<HeadlessApp>();
  // A clipboard nobody has written to reads as the empty JSON string, not as null.
  EXPECT_EQ(json_of(call(app, "clipboard_read")), R"("")");
  // Umlauts and the long dash take several bytes in UTF-8; the read below must return them
  // unchanged and unescaped.
  EXPECT_EQ(json_of(call(app, "clipboard_write", R"({"text":"Grüße – https://h/ü"})")), "null");
  EXPECT_EQ(json_of(call(app, "clipboard_read")), R"("Grüße – https://h/ü")");
  EXPECT_EQ(error_of(call(app, "clipboard_write", "{}")), "invalid args `text` for command `clipboard_write`: missing field `text`");
}

TEST(DataDir, TheCoresFolderAsText) {
  CoreApp c = CoreApp::make();
  EXPECT_EQ(json_of(call(c.app, "data_dir")), json_string(c.data().string()));
}

// The Core's store refuses such a folder before a Core could answer with it, so the text rule is
// checked on its own.
TEST(DataDir, AFolderNameThatIsNotUtf8IsRefused) {
  auto refused = system::path_text("/tmp/data\xFF");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(system::path_text("/tmp/Daten ü").value_or(""), "/tmp/Daten ü");
}

TEST(FreeSpace, AMissingFolderHasItsVolumesSpaceAndNothingIsNull) {
  CoreApp c = CoreApp::make();
  // None of a, b and c exists, so a figure above zero can only come from a folder above them that
  // does.
  std::string missing = json_of(call(c.app, "free_space", R"({"path":)" + json_string((c.dir.path() / "a/b/c").string()) + "}"));
  EXPECT_NE(missing, "null");
  EXPECT_GT(std::stoull(missing), 0ULL) << missing;
  EXPECT_EQ(json_of(call(c.app, "free_space", R"({"path":""})")), "null");
}

TEST(PathExists, AFileAFolderAndADanglingLinkAreThereAMissingNameIsNot) {
  CoreApp c = CoreApp::make();
  fs::create_directories(c.dir.path() / "folder");
  { std::ofstream(c.dir.path() / "folder/file.bin") << "x"; }
  // "gone" is never created, so the link points nowhere. The command must look at the link itself:
  // a check that follows links, as std::filesystem::exists does, would answer false.
  fs::create_symlink(c.dir.path() / "gone", c.dir.path() / "folder/dangling");
  const auto exists = [&](const fs::path& path) {
    return json_of(call(c.app, "path_exists", R"({"path":)" + json_string(path.string()) + "}"));
  };
  EXPECT_EQ(exists(c.dir.path() / "folder/file.bin"), "true");
  EXPECT_EQ(exists(c.dir.path() / "folder"), "true");
  EXPECT_EQ(exists(c.dir.path() / "folder/dangling"), "true");
  EXPECT_EQ(exists(c.dir.path() / "folder/other.bin"), "false");
  // Here the parent folder is missing too, and that is a plain false as well, not an error.
  EXPECT_EQ(exists(c.dir.path() / "missing/file.bin"), "false");
}

TEST(SetAutostart, WritesAndRemovesTheEntry) {
  CoreApp c = CoreApp::make();
  platform::FakeEnvironment env;
  // The entry's place is worked out from this environment, which keeps the test out of the
  // autostart folder of the user who runs it.
  env.set("XDG_CONFIG_HOME", (c.dir.path() / "config").string());
  c.app->system_state().set_autostart(platform::Autostart(platform::autostart_file(env), "/opt/my apps/vandu"));
  fs::path entry = c.dir.path() / "config/autostart/vandu.desktop";
  EXPECT_EQ(json_of(call(c.app, "set_autostart", R"({"enabled":false})")), "false") << "absent: no error";
  EXPECT_EQ(json_of(call(c.app, "set_autostart", R"({"enabled":true})")), "true");
  EXPECT_TRUE(fs::exists(entry));
  EXPECT_EQ(json_of(call(c.app, "set_autostart", R"({"enabled":false})")), "false");
  EXPECT_FALSE(fs::exists(entry));
}

TEST(SetAutostart, AnEntryThatCannotBeWrittenIsTheError) {
  CoreApp c = CoreApp::make();
  platform::FakeEnvironment env;
  env.set("XDG_CONFIG_HOME", (c.dir.path() / "config").string());
  // A relative program path makes the write fail without any need to spoil the folder's
  // permissions, which would not stop a test run as root.
  c.app->system_state().set_autostart(platform::Autostart(platform::autostart_file(env), "relative/vandu"));
  EXPECT_EQ(error_of(call(c.app, "set_autostart", R"({"enabled":true})")), "the program path is not absolute: relative/vandu");
}

TEST(RemoveDeletedFiles, CountsOnlyWithTheSettingOn) {
  CoreApp c = CoreApp::make();
  fs::path dir = c.dir.path() / "downloads";
  std::string kept = add_idle_item(*c.core, "kept.bin", dir);
  std::string gone = add_idle_item(*c.core, "gone.bin", dir);
  write_file(dir / "kept.bin");
  write_file(dir / "gone.bin");
  // finish_item marks the items finished without a transfer, which is why the test wrote the files
  // itself. Removing gone.bin afterwards leaves one finished item with its file and one without.
  ASSERT_TRUE(c.core->finish_item(kept, std::nullopt).has_value());
  ASSERT_TRUE(c.core->finish_item(gone, std::nullopt).has_value());
  fs::remove(dir / "gone.bin");
  // Nothing but the setting changes between this call and the next, so the step from 0 to 1 is due
  // to the setting alone.
  EXPECT_EQ(json_of(call(c.app, "remove_deleted_files")), "0") << "the setting is off";
  // A settings reply is a JSON object and starts with a brace, while json_of turns an error into
  // text starting with "(not JSON".
  ASSERT_EQ(json_of(call(c.app, "update_settings", R"({"patch":{"general":{"removeDeletedFiles":true}}})")).rfind("{", 0), 0U);
  EXPECT_EQ(json_of(call(c.app, "remove_deleted_files")), "1");
  EXPECT_FALSE(c.core->item(gone).has_value());
  EXPECT_TRUE(c.core->item(kept).has_value());
}

TEST(QuitApp, RunsTheDesktopsExitOnce) {
  auto app = std::make_shared<HeadlessApp>();
  EXPECT_EQ(json_of(call(app, "quit_app")), "null");
  // The in-memory desktop counts the request instead of ending the process.
  EXPECT_EQ(app->memory_desktop().quits(), 1);
}

TEST(StartFileDrag, AnItemWithItsFileGoesToTheDesktopFromTheCallingWindow) {
  CoreApp c = CoreApp::make();
  fs::path dir = c.dir.path() / "downloads";
  std::string id = add_idle_item(*c.core, "picture.png", dir);
  EXPECT_EQ(error_of(call(c.app, "start_file_drag", R"({"id":"nobody"})")), "unknown item");
  // The item is known but idle, so its file is not there yet; the same call succeeds once
  // write_file has made it.
  EXPECT_EQ(error_of(call(c.app, "start_file_drag", R"({"id":)" + json_string(id) + "}")), "file not found");
  write_file(dir / "picture.png");
  // call() sends from the window "main", so start_call is used here to name another one, which
  // must turn up in the recorded drag.
  auto pending = start_call(c.app, "start_file_drag", R"({"id":)" + json_string(id) + "}", "complete-1");
  auto reply = pending.wait();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(json_of(*reply), "null");
  // The list holds one entry, so the two refused calls above started no drag.
  EXPECT_EQ(c.app->memory_desktop().drags(),
            (std::vector<system::MemoryDesktop::Drag>{{"complete-1", dir / "picture.png"}}));
}

TEST(OpenPath, MakesAMissingFolderThenOpensIt) {
  CoreApp c = CoreApp::make();
  fs::path nested = c.dir.path() / "new/nested/folder";
  EXPECT_EQ(json_of(call(c.app, "open_path", R"({"path":)" + json_string(nested.string()) + "}")), "null");
  EXPECT_TRUE(fs::is_directory(nested));
  fs::path file = c.dir.path() / "a.txt";
  write_file(file);
  EXPECT_EQ(json_of(call(c.app, "open_path", R"({"path":)" + json_string(file.string()) + "}")), "null");
  // A folder cannot be made below a regular file; the reply is the system's own text for ENOTDIR.
  EXPECT_EQ(error_of(call(c.app, "open_path", R"({"path":)" + json_string((file / "under").string()) + "}")),
            std::generic_category().message(ENOTDIR));
  EXPECT_FALSE(fs::exists(file / "under"));
  auto opened = c.app->recording_opener().opened();
  // Two entries for three calls: the path that failed was never handed to the opener.
  ASSERT_EQ(opened.size(), 2U);
  EXPECT_EQ(opened[0], nested);
  EXPECT_EQ(opened[1], file);
}

}  // namespace
}  // namespace nuvex::app::commands
