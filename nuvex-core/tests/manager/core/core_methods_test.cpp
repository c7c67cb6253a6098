/*
 * Runs a real Core in a temporary home and checks how events reach listeners, when its end is
 * told, what its bootstrap record holds, how the clipboard watcher is restarted and which speed
 * limit the engine gets. Tests that need stored data write it before the Core starts. The
 * extension tests need no Core: they call the parsing functions directly on short texts or small
 * files.
 */
#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/folder_lock.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/presence/extension_records.hpp"
#include "nuvex-core/settings/stored_text.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::core {
namespace {

using testing::CoreHome;
using presence::ExtensionVersion;
using presence::parse_extension_seen;
using presence::read_extension_browsers;
using presence::read_extension_version;

std::shared_ptr<Core> started(const CoreOptions& options) {
  auto core = start_core(options);
  // The error text is read only when the check fails, since a streamed message is not evaluated on
  // success. The null returned then stops the caller at its own assertion.
  EXPECT_TRUE(core.has_value()) << core.error();
  return core ? *core : nullptr;
}

TEST(CoreEvents, AnEventWithoutListenerIsDropped) {
  CoreHome home = CoreHome::make();
  auto core = started(home.options());
  ASSERT_TRUE(core);
  core->emit(event::ShowMain{});
  // Subscribing after the event shows that events are not kept for later listeners.
  auto late = core->subscribe();
  EXPECT_FALSE(late.try_recv().has_value());
}

TEST(CoreEvents, TwoListenersSeeOneSequence) {
  CoreHome home = CoreHome::make();
  auto core = started(home.options());
  ASSERT_TRUE(core);
  auto first = core->subscribe();
  auto second = core->subscribe();
  core->emit(event::ItemsRemoved{{"a"}});
  core->emit(event::ExitRequested{});
  // Each listener has its own queue, so reading both events through the first takes nothing from
  // the second. Because try_recv does not wait, the events must already be there when emit
  // returns.
  for (auto* listener : {&first, &second}) {
    auto one = listener->try_recv();
    auto two = listener->try_recv();
    ASSERT_TRUE(one.has_value() && two.has_value());
    EXPECT_EQ(event_type(*one), "itemsRemoved");
    EXPECT_EQ(event_type(*two), "exitRequested");
    EXPECT_FALSE(listener->try_recv().has_value());
  }
}

// The end is told once the Core has gone whole: by then its data folder lock is free for the next.
TEST(CoreEnd, IsToldOnceTheCoreHasGoneAndItsDataFolderIsFree) {
  CoreHome home = CoreHome::make();
  auto core = started(home.options());
  ASSERT_TRUE(core);
  // Taken while the Core still exists, and it must not keep the Core alive, or the wait below
  // would run out.
  const CoreEnd end = core->end();
  EXPECT_FALSE(end.ended());
  EXPECT_FALSE(platform::FolderLock::take(home.data / kDataFolderLockName)) << "held while the Core runs";
  // This drops only the test's own reference. A start task may still hold the Core for a while,
  // which is why the end is waited for and not expected at once.
  core.reset();
  ASSERT_TRUE(end.wait_for(std::chrono::seconds(60)));
  EXPECT_TRUE(platform::FolderLock::take(home.data / kDataFolderLockName));
}

TEST(CoreBootstrap, ItemsGoByAddedAtAndEqualTimesKeepMapOrder) {
  CoreHome home = CoreHome::make();
  {
    // The inner scope closes this store before the Core opens the same data.
    store::Store store = home.open_store();
    // The insertion order b, a, c differs from the expected one on purpose: c comes first with
    // time 1, then a and b, tied at 5, follow in the order of their ids.
    for (auto [id, added] : std::vector<std::pair<std::string, std::int64_t>>{{"b", 5}, {"a", 5}, {"c", 1}}) {
      store::DownloadItem item;
      item.id = id;
      item.url = "https://example.test/" + id;
      item.file_name = id;
      item.save_dir = "/tmp";
      item.category = "other";
      item.added_at = added;
      ASSERT_TRUE(store.upsert_download(item).has_value());
    }
  }
  auto core = started(home.options());
  ASSERT_TRUE(core);
  Bootstrap boot = core->bootstrap();
  std::vector<std::string> ids;
  for (const auto& item : boot.items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(boot.version, "1.0.9");
  EXPECT_EQ(boot.data_dir, home.data);
}

TEST(CoreBootstrap, KeysAreWrittenInOrder) {
  CoreHome home = CoreHome::make();
  auto core = started(home.options());
  ASSERT_TRUE(core);
  auto text = json::write_text(core->bootstrap());
  ASSERT_TRUE(text.has_value()) << text.error().message();
  std::size_t at = 0;
  for (std::string_view key : {"\"version\":\"1.0.9\"", "\"items\":[]", "\"categories\":[", "\"queues\":[",
                               "\"settings\":{", "\"grabberProjects\":[]", "\"dataDir\":", "\"captures\":[]"}) {
    // Each search starts where the previous key was found, so a key that exists but stands earlier
    // in the text counts as missing.
    std::size_t found = text->find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " in " << *text;
    at = found;
  }
}

// The store refuses a data folder that is not UTF-8, so such a Core never starts; the record
// still refuses to be written with one.
TEST(CoreBootstrap, NonUtf8DataFolderCannotBeWritten) {
  CoreHome home = CoreHome::make();
  auto core = started(home.options());
  ASSERT_TRUE(core);
  Bootstrap boot = core->bootstrap();
  // Only this copy of the record is changed, after the Core has handed it out. The byte 0xff is
  // not valid anywhere in UTF-8.
  boot.data_dir = home.dir / "data-\xff";
  auto text = json::write_text(boot);
  ASSERT_FALSE(text.has_value());
  EXPECT_NE(text.error().message().find("path contains invalid UTF-8 characters"), std::string::npos)
      << text.error().message();
}

TEST(CoreClipboard, ASecondStartStopsTheFirst) {
  CoreHome home = CoreHome::make();
  CoreOptions options = home.options();
  // Declared before the Core, so it outlives the watcher function that refers to it.
  std::vector<ClipboardStop> stops;
  options.clipboard_watcher = [&](std::weak_ptr<Core>) {
    stops.push_back(std::make_shared<std::stop_source>());
    return stops.back();
  };
  auto core = started(options);
  ASSERT_TRUE(core);
  detail::members(*core).start_clipboard_watcher();
  detail::members(*core).start_clipboard_watcher();
  // Two handles for two calls also show that starting the Core did not start a watcher by itself.
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_TRUE(stops[0]->stop_requested());
  EXPECT_FALSE(stops[1]->stop_requested());
}

struct VersionCase {
  const char* text;
  std::optional<std::string> version;
  std::optional<std::string> install_type;
};

class ExtensionVersionFile : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ExtensionVersionFile, GivesTrimmedLines) {
  auto dir = nuvex::testing::fixtures::TempDir::create("ext").value();
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(dir / "extension-version", GetParam().text).has_value());
  ExtensionVersion read = read_extension_version(dir.path());
  EXPECT_EQ(read.version, GetParam().version);
  EXPECT_EQ(read.install_type, GetParam().install_type);
}

// A line keeps its position even when it is blank: in "\n  normal \n" the first line gives no
// version, and the second is still read as the install type. Trimming also removes the carriage
// return of Windows line ends.
INSTANTIATE_TEST_SUITE_P(Cases, ExtensionVersionFile,
                         ::testing::Values(VersionCase{" 1.2.3 ", "1.2.3", std::nullopt},
                                           VersionCase{"\n  normal \n", std::nullopt, "normal"},
                                           VersionCase{"2.0\r\ndevelopment\r\n", "2.0", "development"},
                                           VersionCase{"", std::nullopt, std::nullopt},
                                           VersionCase{"  \n  \n", std::nullopt, std::nullopt}));

TEST(ExtensionSeen, ReadsSignedDecimalTextOrZero) {
  // One sign is accepted and two are not, so "+42" gives 42 but "+-1" gives 0. A number too large
  // for 64 bits gives 0 and is not cut to the maximum. The lowest value must still be read, though
  // its magnitude does not fit a positive std::int64_t.
  const std::vector<std::pair<std::string_view, std::int64_t>> cases{
      {"abc", 0},  {"+42", 42},   {"-7", -7},  {" 1700000000000 \n", 1700000000000}, {"", 0},
      {"4 2", 0},  {"+-1", 0},    {"++1", 0},  {"99999999999999999999", 0},         {"-9223372036854775808", INT64_MIN}};
  for (const auto& [text, want] : cases) EXPECT_EQ(parse_extension_seen(text), want) << text;
}

TEST(ExtensionBrowsers, AnInvalidFileGivesAnEmptyMap) {
  // Covers broken JSON, a list in place of an object, and values that are text or a fraction where
  // a whole number is needed.
  for (std::string_view text : {"{", "[1]", R"({"chrome": "yesterday"})", R"({"chrome": 1.5})"}) {
    auto dir = nuvex::testing::fixtures::TempDir::create("ext").value();
    ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(dir / "extension-browsers.json", text).has_value());
    EXPECT_TRUE(read_extension_browsers(dir.path()).empty()) << text;
  }
}

TEST(ApplySettings, GlobalLimitFollowsTheLimiterSwitch) {
  for (bool enabled : {true, false}) {
    CoreHome home = CoreHome::make();
    settings::Settings s = settings::Settings::defaults(home.options().download_dir);
    // The stored limit is the same in both runs, so only the switch can explain why the engine
    // gets 12345 in one and 0 in the other.
    s.downloads.speed_limit = 12345;
    s.downloads.speed_limiter_enabled = enabled;
    {
      store::Store store = home.open_store();
      // Stored before the start, so the test covers the limit applied as the Core comes up, not
      // one set by a later change.
      ASSERT_TRUE(store.put_setting("settings", settings::to_stored_text(s, *home.protection).value()).has_value());
    }
    auto core = started(home.options());
    ASSERT_TRUE(core);
    EXPECT_EQ(core->engine()->global_limiter()->limit(), enabled ? 12345u : 0u);
  }
}

}  // namespace
}  // namespace nuvex::core::manager::core
