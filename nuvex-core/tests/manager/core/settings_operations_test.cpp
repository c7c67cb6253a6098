/*
 * Runs settings changes against a real Core on a data folder of its own and checks that the places
 * holding settings agree afterwards. A change goes in as a JSON patch, a limiter toggle or an
 * imported text. Its outcome is then read back from the returned tree, the live settings, the
 * decoded store row and the queue of settings events, and in some tests from the engine's limiter
 * and config. Refused or failed changes are held to the same places, which must then show the
 * state from before. The event queue empties as it is read, so a test drains it before the step
 * whose events it counts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/settings/stored_text.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "support/core_fixture.hpp"
#include "support/raw_sql.hpp"

namespace nuvex::core::manager::core {
namespace {

using testing::CoreHome;
using testing::RawSql;

// A text that does not parse marks the test as failed but still returns a default value, because a
// fatal ASSERT cannot be used in a function that returns something.
json::Value json_of(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

// A started Core with one listener taken before anything happens.
struct Started {
  // Members are destroyed in reverse order, so the listener and this reference to the Core go
  // before the home they were made from.
  CoreHome home = CoreHome::make();
  std::shared_ptr<Core> core;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> events;

  static Started make() {
    Started s;
    auto core = start_core(s.home.options());
    // The exception ends the test here; without it the next line would read a Core that does not
    // exist.
    if (!core) throw std::runtime_error(core.error());
    s.core = *core;
    s.events = s.core->subscribe();
    return s;
  }

  // Decodes the row itself instead of asking the Core, so a change that reached memory but not the
  // store shows up as a difference. The outer check on `row` is for a failed read, the inner one
  // for a missing row; both record a failure and go on with an empty text.
  settings::Settings stored() {
    auto row = core->store().get_setting("settings");
    EXPECT_TRUE(row && *row);
    auto read = settings::from_stored_text(row && *row ? **row : "", *home.protection, home.options().download_dir);
    EXPECT_TRUE(read.has_value());
    return read ? *read : settings::Settings{};
  }

  // The settings of every `settingsChanged` seen so far.
  std::vector<settings::Settings> announced() {
    // Reading takes events off the queue, and events of other kinds are dropped on the way. A
    // second call therefore returns just what came after the first, and a call whose result is
    // ignored clears the queue.
    std::vector<settings::Settings> out;
    while (auto event = events->try_recv()) {
      if (const auto* changed = std::get_if<event::SettingsChanged>(&*event)) out.push_back(changed->settings);
    }
    return out;
  }
};

TEST(UpdateSettings, EmptyPatchStoresAppliesAndAnnouncesTheSameTree) {
  Started s = Started::make();
  settings::Settings before = s.core->settings();
  // A new home has no settings row yet, so reading one back below shows that even a patch without
  // keys is written.
  auto updated = s.core->update_settings(json_of("{}"));
  ASSERT_TRUE(updated.has_value()) << updated.error().chain();
  EXPECT_EQ(*updated, before);
  EXPECT_EQ(s.stored(), before);
  EXPECT_EQ(s.announced(), std::vector<settings::Settings>{before});
}

TEST(UpdateSettings, SpeedLimitAloneChangesOnlyThatKey) {
  Started s = Started::make();
  settings::Settings expected = s.core->settings();
  // The expected tree is the earlier one with a single field changed, so comparing whole trees
  // also catches a patch that disturbs some other key.
  expected.downloads.speed_limit = 1048576;
  auto updated = s.core->update_settings(json_of(R"({"downloads":{"speedLimit":1048576}})"));
  ASSERT_TRUE(updated.has_value()) << updated.error().chain();
  EXPECT_EQ(*updated, expected);
  EXPECT_EQ(s.stored(), expected);
}

TEST(UpdateSettings, AnArrayReplacesTheWholeListAndUnknownKeysAreDropped) {
  Started s = Started::make();
  // The unknown key does not make the patch fail: the update succeeds and the key is missing from
  // the resulting tree.
  auto updated = s.core->update_settings(json_of(R"({"appearance":{"visibleColumns":["size"]},"bogus":{"a":1}})"));
  ASSERT_TRUE(updated.has_value()) << updated.error().chain();
  EXPECT_EQ(updated->appearance.visible_columns, std::vector<std::string>{"size"});
  auto tree = updated->to_value();
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->find("bogus"), nullptr);
}

TEST(UpdateSettings, RefusedPatchesChangeNothing) {
  // The three patches are a null where a language belongs, a value that is not an object, and a
  // boolean where a number belongs. Each runs on a Core of its own, so none can hide the effect of
  // another.
  for (std::string_view patch : {R"({"general":{"language":null}})", "5", R"({"downloads":{"maxConnections":true}})"}) {
    SCOPED_TRACE(patch);
    Started s = Started::make();
    settings::Settings before = s.core->settings();
    RawSql sql(s.home.data / "nuvex.db");
    // Counted before the patch through a separate connection to the database, so a row inserted by
    // a refused patch shows as a higher number.
    long long rows = sql.number("SELECT count(*) FROM settings WHERE key='settings'");
    auto updated = s.core->update_settings(json_of(patch));
    // Has to be fatal: reading error() from a result that holds a value is undefined.
    ASSERT_FALSE(updated.has_value());
    EXPECT_EQ(updated.error().message, "invalid settings");
    EXPECT_TRUE(updated.error().cause.has_value());
    EXPECT_EQ(s.core->settings(), before);
    EXPECT_EQ(sql.number("SELECT count(*) FROM settings WHERE key='settings'"), rows);
    EXPECT_TRUE(s.announced().empty());
  }
}

TEST(UpdateSettings, AFailedStoreWriteLeavesTreeEngineAndEventsAlone) {
  Started s = Started::make();
  // Gives the engine a limit of 1000 to lose. The failing patch below asks for 5 with the limiter
  // off, so a leak into the engine would show as 5 or 0.
  ASSERT_TRUE(s.core->update_settings(json_of(R"({"downloads":{"speedLimit":1000,"speedLimiterEnabled":true}})")));
  // Drops the announcement of the setup update, so the emptiness check further down sees only the
  // failed one.
  s.announced();
  settings::Settings before = s.core->settings();
  std::string agent_before = s.core->engine()->config()->user_agent;
  RawSql sql(s.home.data / "nuvex.db");
  // Both triggers are there so the write fails whether it arrives as an INSERT or an UPDATE.
  // RAISE(ABORT) fails the statement with the given text, which is looked for in the returned
  // error.
  sql.exec("CREATE TRIGGER frozen_insert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'settings frozen'); END;"
           "CREATE TRIGGER frozen_update BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'settings frozen'); END;");

  auto updated = s.core->update_settings(
      json_of(R"({"connection":{"userAgent":"probe/1"},"downloads":{"speedLimit":5,"speedLimiterEnabled":false}})"));
  ASSERT_FALSE(updated.has_value());
  EXPECT_NE(updated.error().message.find("settings frozen"), std::string::npos) << updated.error().message;
  EXPECT_EQ(s.core->settings(), before);
  EXPECT_EQ(s.core->engine()->config()->user_agent, agent_before);
  EXPECT_EQ(s.core->engine()->global_limiter()->limit(), 1000U);
  EXPECT_TRUE(s.announced().empty());

  // The next unrelated update stores only its own change.
  sql.exec("DROP TRIGGER frozen_insert; DROP TRIGGER frozen_update;");
  // Had the failed patch stayed in the live tree, this write would carry "probe/1" into the store
  // along with the new language.
  ASSERT_TRUE(s.core->update_settings(json_of(R"({"general":{"language":"de"}})")));
  EXPECT_EQ(s.stored().connection.user_agent, before.connection.user_agent);
  EXPECT_EQ(s.stored().general.language, "de");
}

TEST(UpdateSettings, TwoThreadsOfUpdatesLoseNothing) {
  Started s = Started::make();
  // Both threads patch the same section but different keys. If reading the tree, merging and
  // writing were not one step, a thread could put back an old value of the other's key, and one of
  // the two might not end at 100.
  auto run = [&](std::string section, std::string key) {
    for (int i = 1; i <= 100; ++i) {
      auto updated = s.core->update_settings(json_of("{\"" + section + "\":{\"" + key + "\":" + std::to_string(i) + "}}"));
      ASSERT_TRUE(updated.has_value()) << updated.error().chain();
    }
  };
  std::thread a(run, "downloads", "speedLimit");
  std::thread b(run, "downloads", "maxSimultaneous");
  a.join();
  b.join();
  settings::Settings live = s.core->settings();
  EXPECT_EQ(live.downloads.speed_limit, 100U);
  EXPECT_EQ(live.downloads.max_simultaneous, 100U);
  // The last tree written must also be the last one made live, so the two orders may not differ
  // between threads.
  EXPECT_EQ(s.stored(), live);
}

TEST(SpeedLimiter, OffMeansNoGlobalLimitAndTwoTogglesWriteAndAnnounceTwice) {
  Started s = Started::make();
  // The limit of 4096 is kept in the settings while the limiter is off; the engine gets 0, which
  // stands for no limit.
  ASSERT_TRUE(s.core->update_settings(json_of(R"({"downloads":{"speedLimit":4096,"speedLimiterEnabled":false}})")));
  EXPECT_EQ(s.core->engine()->global_limiter()->limit(), 0U);
  s.announced();
  RawSql sql(s.home.data / "nuvex.db");
  // The row exists since the update above, so a toggle's write arrives as an UPDATE and adds one
  // row to `writes`.
  sql.exec("CREATE TABLE writes(n INTEGER);"
           "CREATE TRIGGER count_writes AFTER UPDATE ON settings BEGIN INSERT INTO writes VALUES (1); END;");

  // The returned value is the new state: off becomes true with 4096 in the engine, then true
  // becomes false with 0 again.
  auto first = s.core->toggle_speed_limiter();
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(*first);
  EXPECT_EQ(s.core->engine()->global_limiter()->limit(), 4096U);
  auto second = s.core->toggle_speed_limiter();
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(*second);
  EXPECT_EQ(s.core->engine()->global_limiter()->limit(), 0U);
  EXPECT_EQ(sql.number("SELECT count(*) FROM writes"), 2);
  EXPECT_EQ(s.announced().size(), 2U);
}

TEST(ImportSettings, AnEmptyObjectResetsAllButShortcutsSecretsAndPrograms) {
  Started s = Started::make();
  // Sets four values that an import must keep, and two, the speed limit and the language, that it
  // must put back to their defaults.
  auto set = s.core->update_settings(json_of(R"({"shortcuts":{"pause":"P"},"proxy":{"password":"pw"},
      "huggingFace":{"token":"hf_x"},"antivirus":{"command":"/usr/bin/scan"},"downloads":{"speedLimit":7},
      "general":{"language":"de"}})"));
  ASSERT_TRUE(set.has_value()) << set.error().chain();

  auto imported = s.core->import_settings("{}");
  ASSERT_TRUE(imported.has_value()) << imported.error().chain();
  settings::Settings expected = settings::Settings::defaults(s.home.options().download_dir);
  expected.shortcuts = {{"pause", "P"}};
  expected.proxy.password = "pw";
  expected.hugging_face.token = "hf_x";
  expected.antivirus.command = "/usr/bin/scan";
  EXPECT_EQ(*imported, expected);
  EXPECT_EQ(s.stored(), expected);
}

TEST(ImportSettings, TextThatIsNotJsonIsNotASettingsFile) {
  Started s = Started::make();
  settings::Settings before = s.core->settings();
  // The error carries a fixed message for the user and the underlying reason as its cause.
  auto imported = s.core->import_settings("hello, settings");
  ASSERT_FALSE(imported.has_value());
  EXPECT_EQ(imported.error().message, "not a VANDU settings file");
  EXPECT_TRUE(imported.error().cause.has_value());
  EXPECT_EQ(s.core->settings(), before);
  EXPECT_TRUE(s.announced().empty());
}

TEST(ExportSettings, ExportThenImportGivesTheSameSettingsSecretsIncluded) {
  Started s = Started::make();
  ASSERT_TRUE(s.core->update_settings(
      json_of(R"({"proxy":{"password":"pw"},"huggingFace":{"token":"hf_x"},"general":{"language":"fr"}})")));
  settings::Settings before = s.core->settings();
  auto text = s.core->export_settings();
  ASSERT_TRUE(text.has_value());
  auto exported = json_of(*text);
  EXPECT_EQ(*exported.find("proxy")->find("password"), json::Value(""));
  // The export shows that a token is set without giving it away, so the text alone could not
  // restore "hf_x".
  EXPECT_EQ(*exported.find("huggingFace")->find("token"), json::Value("(set)"));
  EXPECT_EQ(text->find('\n', 0), 1U);  // indented: "{" then a line break

  // Moves the language away from "fr" so the import has something to restore. The secrets must
  // come from the live settings, since the exported text does not contain them.
  ASSERT_TRUE(s.core->update_settings(json_of(R"({"general":{"language":"it"}})")));
  auto imported = s.core->import_settings(*text);
  ASSERT_TRUE(imported.has_value()) << imported.error().chain();
  EXPECT_EQ(*imported, before);
}

}  // namespace
}  // namespace nuvex::core::manager::core
