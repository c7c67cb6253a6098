/*
 * Runs the settings, speed limiter, settings file and bootstrap commands on a fresh app per test.
 * The checks compare what a page gets in the reply, what the core holds afterwards, and how often
 * the app ran its follow-up steps, counted by apply_calls and limiter_syncs. Replies show a marker
 * where the core holds a secret, so the two sides are equal only while no secret is set. Failures
 * are provoked from outside with bad files, database triggers and a full disk, and the tests then
 * look for state that has stayed as it was.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/settings/secrets.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"
#include "testing/fixtures/small_tmpfs.hpp"

namespace nuvex::app::commands {
namespace {

using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;
using testing::start_call;

// An unreadable reply fails the test and gives default settings, so later comparisons still run
// and report their own differences.
core::settings::Settings settings_of(const Reply& reply) {
  auto read = json::read_text<core::settings::Settings>(json_of(reply));
  EXPECT_TRUE(read.has_value()) << json_of(reply);
  return read ? *read : core::settings::Settings{};
}

// The path is pasted in without escaping, so it must contain no quote or backslash.
std::string quoted_path(const std::filesystem::path& p) { return "{\"path\":\"" + p.string() + "\"}"; }

// Opens a second connection to the app's database while the app is running. The busy timeout waits
// up to five seconds for a lock the app may hold. A failed ASSERT leaves only this function, and
// the calling test goes on.
void sql(const std::filesystem::path& db, const char* text) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_busy_timeout(h, 5000);
  EXPECT_EQ(sqlite3_exec(h, text, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

TEST(UpdateSettingsCommand, AnEmptyPatchAnswersTheUnchangedSettingsAndAnnouncesThem) {
  CoreApp c = CoreApp::make();
  auto events = c.core->subscribe();
  Reply reply = call(c.app, "update_settings", R"({"patch":{}})");
  // Direct equality works because a fresh app has no secret that the reply would have to mask.
  EXPECT_EQ(settings_of(reply), c.core->settings());
  auto text = json::write_text(c.core->settings());
  EXPECT_EQ(json_of(reply), *text);  // the record's own key order
  auto event = events.try_recv();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(core::manager::core::event_type(*event), "settingsChanged");
  // Even a patch that changes nothing runs the apply step once.
  EXPECT_EQ(c.app->apply_calls(), 1);
}

// No reply a page gets holds a stored secret: the proxy's password and the hub's token are shown
// as set; sent back as shown they stay, a new text replaces them, "" clears them.
TEST(UpdateSettingsCommand, TheSecretsStayInTheBackEnd) {
  CoreApp c = CoreApp::make();
  const std::string shown(core::settings::kSecretShown);
  const std::vector<std::string> secrets = {"pw-Q7x", "hf_T9secret", "pw-NEW2"};
  // Searches for all three secrets at every stage, including the one set last, and hands the text
  // back for further checks.
  auto clear_of_secrets = [&](const Reply& reply) {
    const std::string text = json_of(reply);
    for (const std::string& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    return text;
  };

  auto set = settings_of(call(c.app, "update_settings", R"({"patch":{"proxy":{"password":"pw-Q7x"},"huggingFace":{"token":"hf_T9secret"}}})"));
  EXPECT_EQ(set.proxy.password, shown);
  EXPECT_EQ(set.hugging_face.token, shown);
  // The reply shows the marker while the core keeps the real password, so masking must not reach
  // the stored value.
  EXPECT_EQ(c.core->settings().proxy.password, "pw-Q7x");

  Reply boot = call(c.app, "bootstrap", "{}");
  // Finding the masked token proves that the settings are part of this reply. Otherwise the
  // missing secrets would prove nothing.
  EXPECT_NE(clear_of_secrets(boot).find(R"("token":")" + shown + "\""), std::string::npos);

  // This is what a page does when it saves a form with only the username changed: it returns the
  // marker it was shown. The marker must be read as unchanged, or it would itself be stored as the
  // password.
  auto kept = call(c.app, "update_settings", R"({"patch":{"proxy":{"password":")" + shown + R"(","username":"u"},"huggingFace":{"token":")" + shown + R"("}}})");
  clear_of_secrets(kept);
  EXPECT_EQ(c.core->settings().proxy.password, "pw-Q7x");
  EXPECT_EQ(c.core->settings().proxy.username, "u");
  EXPECT_EQ(c.core->settings().hugging_face.token, "hf_T9secret");

  // One patch covers both other cases: a new text replaces the password and an empty text clears
  // the token.
  clear_of_secrets(call(c.app, "update_settings", R"({"patch":{"proxy":{"password":"pw-NEW2"},"huggingFace":{"token":""}}})"));
  EXPECT_EQ(c.core->settings().proxy.password, "pw-NEW2");
  EXPECT_EQ(c.core->settings().hugging_face.token, "");
  EXPECT_EQ(settings_of(call(c.app, "update_settings", R"({"patch":{}})")).hugging_face.token, "") << "an empty secret stays empty";

  const auto file = c.dir.path() / "settings.json";
  // error_of gives this fixed text for a reply that is no error, so the line asserts that the
  // export succeeded.
  ASSERT_EQ(error_of(call(c.app, "export_settings", quoted_path(file))), "(not an error)");
  clear_of_secrets(call(c.app, "import_settings", quoted_path(file)));
  // The import leaves the stored password in place and does not overwrite it with what the file
  // has in its stead.
  EXPECT_EQ(c.core->settings().proxy.password, "pw-NEW2");
}

TEST(UpdateSettingsCommand, PatchesAreMergedOrRefused) {
  CoreApp c = CoreApp::make();
  auto before = c.core->settings();
  // A value of the wrong type refuses the whole patch: nothing is stored and the apply step does
  // not run.
  EXPECT_EQ(error_of(call(c.app, "update_settings", R"({"patch":{"downloads":{"maxConnections":true}}})")),
            "invalid settings");
  EXPECT_EQ(c.core->settings(), before);
  EXPECT_EQ(c.app->apply_calls(), 0);

  // Objects are merged field by field, but a list is replaced as a whole, so only zip remains.
  auto replaced = settings_of(call(c.app, "update_settings", R"({"patch":{"capture":{"extensions":["zip"]}}})"));
  EXPECT_EQ(replaced.capture.extensions, std::vector<std::string>{"zip"});
  // An unknown section is dropped without an error. The patch still counts as applied, which
  // brings the counter to two, as the refused one added nothing.
  Reply unknown = call(c.app, "update_settings", R"({"patch":{"notASection":{"a":1}}})");
  EXPECT_EQ(json_of(unknown).find("notASection"), std::string::npos);
  EXPECT_EQ(c.app->apply_calls(), 2);
}

TEST(UpdateSettingsCommand, APatchThatIsMissingOrNotAnObjectNamesPatch) {
  CoreApp c = CoreApp::make();
  // A missing patch and one of the wrong type share the same beginning, which names the argument
  // and the command, and differ in the reason after it.
  EXPECT_EQ(error_of(call(c.app, "update_settings", "{}")),
            "invalid args `patch` for command `update_settings`: missing field `patch`");
  EXPECT_EQ(error_of(call(c.app, "update_settings", R"({"patch":"x"})")),
            "invalid args `patch` for command `update_settings`: invalid type: string \"x\", expected a map");
}

TEST(UpdateSettingsCommand, AFailedStoreWriteAnswersTheStoresTextWithoutShellSteps) {
  CoreApp c = CoreApp::make();
  // The triggers abort every later update of or insert into the settings table, so the write fails
  // whichever of the two statements the store uses. The app is already running at this point and
  // its own start is not disturbed.
  sql(c.data() / "nuvex.db",
      "CREATE TRIGGER frozen BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'settings frozen'); END;"
      "CREATE TRIGGER frozen_new BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'settings frozen'); END;");
  std::string error = error_of(call(c.app, "update_settings", R"({"patch":{"general":{"language":"de"}}})"));
  EXPECT_NE(error.find("settings frozen"), std::string::npos) << error;
  // The follow-up steps come after the write, so a failed write must leave both counters at zero.
  EXPECT_EQ(c.app->apply_calls(), 0);
  EXPECT_NE(error_of(call(c.app, "toggle_speed_limiter")).find("settings frozen"), std::string::npos);
  EXPECT_EQ(c.app->limiter_syncs(), 0);
}

TEST(ToggleSpeedLimiterCommand, TwoTogglesAnswerTrueThenFalse) {
  CoreApp c = CoreApp::make();
  // The answer is the new state, and the limiter is off in a fresh app, so the first call gives
  // true.
  EXPECT_EQ(json_of(call(c.app, "toggle_speed_limiter")), "true");
  EXPECT_EQ(json_of(call(c.app, "toggle_speed_limiter")), "false");
  // A toggle syncs the limiter alone and does not run the full apply step.
  EXPECT_EQ(c.app->limiter_syncs(), 2);
  EXPECT_EQ(c.app->apply_calls(), 0);
}

TEST(SettingsFileCommands, ExportThenImportKeepsTheSettingsAndTheFileHoldsNoSecret) {
  CoreApp c = CoreApp::make();
  call(c.app, "update_settings", R"({"patch":{"proxy":{"password":"pw"},"huggingFace":{"token":"hf_x"},"general":{"language":"fr"}}})");
  auto before = c.core->settings();
  std::filesystem::path file = c.dir.path() / "nuvex-settings.json";
  EXPECT_EQ(json_of(call(c.app, "export_settings", quoted_path(file))), "null");
  auto text = nuvex::testing::fixtures::read_text_file(file);
  ASSERT_TRUE(text.has_value());
  // The password is searched for with its quotes, since the bare letters pw could turn up
  // elsewhere in the file. The token is distinctive enough without them.
  EXPECT_EQ(text->find("\"pw\""), std::string::npos);
  EXPECT_EQ(text->find("hf_x"), std::string::npos);
  // Only the owner may read and write the file, mode 0600. The mask keeps the nine permission bits
  // and drops the special ones.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Changes a value after the export, so that the import has something to bring back.
  call(c.app, "update_settings", R"({"patch":{"general":{"language":"it"}}})");
  Reply imported = call(c.app, "import_settings", quoted_path(file));
  EXPECT_EQ(settings_of(imported), core::settings::shown_to_pages(before)) << "the page sees the secrets as set only";
  EXPECT_EQ(c.core->settings(), before);
  // Two updates and one import make three. The export adds none.
  EXPECT_EQ(c.app->apply_calls(), 3);
}

TEST(SettingsFileCommands, ImportingAnEmptyObjectResetsAllButShortcutsAndKeptFields) {
  CoreApp c = CoreApp::make();
  call(c.app, "update_settings",
       R"({"patch":{"shortcuts":{"pause":"P"},"proxy":{"password":"pw"},"video":{"ytdlpPath":"/opt/yt"},"general":{"language":"de"}}})");
  std::filesystem::path file = c.dir.path() / "empty.json";
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(file, "{}"));
  auto after = settings_of(call(c.app, "import_settings", quoted_path(file)));
  // The file names no field, so the language falls back from de to its empty default, while the
  // shortcut, the password and the tool path set above survive.
  EXPECT_EQ(after.general.language, "");
  EXPECT_EQ(after.shortcuts, (std::map<std::string, std::string>{{"pause", "P"}}));
  EXPECT_EQ(after.proxy.password, core::settings::kSecretShown);
  EXPECT_EQ(c.core->settings().proxy.password, "pw");
  EXPECT_EQ(after.video.ytdlp_path, "/opt/yt");
}

TEST(SettingsFileCommands, UnreadableFilesAreRefusedWithTheirReason) {
  CoreApp c = CoreApp::make();
  auto before = c.core->settings();
  std::filesystem::path plain = c.dir.path() / "plain.txt";
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(plain, "these are not settings"));
  EXPECT_EQ(error_of(call(c.app, "import_settings", quoted_path(plain))), "not a VANDU settings file");
  std::filesystem::path latin = c.dir.path() / "latin1.json";
  // The byte 0xE9 is a letter in Latin-1. In UTF-8 it opens a three-byte sequence, and the quote
  // that follows cannot continue it.
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(latin, "{\"general\":{\"language\":\"\xe9\"}}"));
  EXPECT_EQ(error_of(call(c.app, "import_settings", quoted_path(latin))), latin.string() + ": not valid UTF-8");
  // The expected text is taken from the system's own message for ENOENT, so it does not depend on
  // a fixed wording.
  EXPECT_EQ(error_of(call(c.app, "import_settings", quoted_path(c.dir.path() / "gone.json"))),
            std::generic_category().message(ENOENT));
  EXPECT_EQ(c.core->settings(), before);
  EXPECT_EQ(c.app->apply_calls(), 0);
}

TEST(SettingsFileCommands, AnExportOntoAFullDiskFailsAndKeepsTheEarlierExport) {
  auto disk = nuvex::testing::fixtures::SmallTmpfs::mount("64k");
  if (!disk) GTEST_SKIP() << disk.error();
  CoreApp c = CoreApp::make();
  std::filesystem::path file = disk->path() / "nuvex-settings.json";
  // The first export runs while there is still room and supplies the file that must survive.
  ASSERT_EQ(json_of(call(c.app, "export_settings", quoted_path(file))), "null");
  auto earlier = nuvex::testing::fixtures::read_text_file(file);
  ASSERT_TRUE(earlier.has_value());
  {
    // Flushing after every block pushes the data to the disk, so running out of space puts the
    // stream into a failed state and the next write ends the loop.
    std::ofstream filler(disk->path() / "filler", std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
  }
  // Makes the second export differ from the first. With equal settings a file that had been
  // overwritten would look the same as one left alone.
  call(c.app, "update_settings", R"({"patch":{"general":{"language":"de"}}})");
  std::string error = error_of(call(c.app, "export_settings", quoted_path(file)));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_EQ(nuvex::testing::fixtures::read_text_file(file), earlier);
  std::vector<std::string> names;
  // The listing shows that the failed export left no partial file behind. It is sorted because
  // directory_iterator promises no order.
  for (const auto& entry : std::filesystem::directory_iterator(disk->path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "nuvex-settings.json"}));
}

TEST(BootstrapCommand, AnswersTheVersionAndEachOfAHundredConcurrentCallsOnce) {
  CoreApp c = CoreApp::make();
  std::vector<testing::PendingCall> calls;
  // All hundred calls are started before the first one is waited for, so they can overlap.
  for (int i = 0; i < 100; ++i) calls.push_back(start_call(c.app, "bootstrap"));
  for (auto& pending : calls) {
    ASSERT_TRUE(pending.known);
    auto reply = pending.wait();
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(json_of(*reply).starts_with("{\"version\":\"1.0.9\",\"items\":[]")) << json_of(*reply).substr(0, 80);
    // The one reply was taken by wait, so anything still in the channel would be a second answer
    // to the same call.
    EXPECT_FALSE(pending.reply.try_recv().has_value());
  }
}

}  // namespace
}  // namespace nuvex::app::commands
