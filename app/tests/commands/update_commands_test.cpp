/*
 * Exercises the update commands against "updates.json" in the Core's data folder, which the tests
 * also write and read directly to set a state or to see what a command stored. The configuration
 * tests cover defaults, refusals and saved changes. The feed test then goes through a whole round:
 * no feed, a local feed file set by command, the offer it yields, and an install that is refused.
 * Replies are compared as exact JSON, so key order and null fields count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/update/update_config.hpp"
#include "app/update/update_feed.hpp"
#include "support/calls.hpp"
#include "support/core_app.hpp"

namespace nuvex::app::commands {
namespace {

using nuvex::testing::fixtures::text_or_empty;
using nuvex::testing::fixtures::write_text_file;
using testing::call;
using testing::CoreApp;
using testing::error_of;
using testing::json_of;

// The folder is asked of the Core itself, so the tests look at the same file as the commands.
std::filesystem::path updates_file(const CoreApp& c) { return c.core->data_dir() / "updates.json"; }

TEST(UpdateConfigCommand, AnswersTheDefaultsWithoutAFile) {
  CoreApp c = CoreApp::make();
  EXPECT_EQ(json_of(call(c.app, "update_config")),
            R"({"canInstall":false,"channel":"stable","current":"1.0.9","devFeed":"","history":[],"lastError":null,"stableFeed":""})");
  // Written while the application runs: the next answer shows the new content, so the command does
  // not keep an earlier reading. The history keys go in as b, a and come back as a, b, and
  // "pending" is stored but not part of the answer.
  ASSERT_TRUE(write_text_file(updates_file(c), R"({"channel":"developer","history":[{"b":1,"a":2}],"pending":{"to":"2.0.0"},)"
                                               R"("lastError":"it failed"})"));
  EXPECT_EQ(json_of(call(c.app, "update_config")),
            R"({"canInstall":false,"channel":"developer","current":"1.0.9","devFeed":"","history":[{"a":2,"b":1}],)"
            R"("lastError":"it failed","stableFeed":""})");
}

TEST(SetUpdateConfigCommand, RefusalsChangeNothing) {
  CoreApp c = CoreApp::make();
  // Holds an error text on purpose. A successful change clears it, so a refusal that saved
  // anything would show in the comparison of the whole file.
  const std::string stored = R"({"channel":"stable","stableFeed":"/feeds/s","lastError":"it failed"})";
  ASSERT_TRUE(write_text_file(updates_file(c), stored));
  // Channel names must match exactly, capitals included. Two rows pair a valid value with a bad
  // one, the channel "developer" or an https feed beside an http feed, and there the valid half
  // must not be stored either.
  const std::pair<const char*, std::string> rows[] = {
      {R"({"channel":"Stable"})", "Unknown update channel"},
      {R"({"channel":"dev"})", "Unknown update channel"},
      {R"({"stableFeed":"http://u.example/feed"})", std::string(update::kFeedNeedsHttpsText)},
      {R"({"channel":"developer","devFeed":"http://u.example/feed"})", std::string(update::kFeedNeedsHttpsText)},
      {R"({"stableFeed":"file://elsewhere/feed"})", "bad file: feed"},
      {R"({"devFeed":"https://u.example/","stableFeed":"http://u.example/"})", std::string(update::kFeedNeedsHttpsText)},
  };
  for (const auto& [args, error] : rows) {
    EXPECT_EQ(error_of(call(c.app, "set_update_config", args)), error) << args;
    EXPECT_EQ(text_or_empty(updates_file(c)), stored) << args;
  }
  // A value of the wrong type is refused while the arguments are read, with that step's own
  // wording, so only its beginning is compared.
  EXPECT_TRUE(error_of(call(c.app, "set_update_config", R"({"channel":5})")).starts_with("invalid args `channel`"));
}

TEST(SetUpdateConfigCommand, StoresTrimmedFeedsAndClearsTheLastError) {
  CoreApp c = CoreApp::make();
  struct Step {
    const char* args;
    const char* channel;
    const char* stable;
    const char* dev;
  };
  // The steps build on one another, as the file carries over from one to the next. A field left
  // out keeps its value: the third step changes the channel and the stable feed stays. A blank
  // text clears a feed, and trimming takes the ends only, so "/srv/dev feed" keeps its inner
  // space.
  const Step steps[] = {
      {"{}", "stable", "", ""},
      {R"({"stableFeed":"  https://u.example/feed/latest.json \n"})", "stable", "https://u.example/feed/latest.json", ""},
      {R"({"channel":"developer"})", "developer", "https://u.example/feed/latest.json", ""},
      {R"({"devFeed":" /srv/dev feed "})", "developer", "https://u.example/feed/latest.json", "/srv/dev feed"},
      {R"({"stableFeed":"  "})", "developer", "", "/srv/dev feed"},
      {R"({"channel":"stable","devFeed":""})", "stable", "", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args);
    // The error is put back before each step, so that clearing it is tested every time, even for
    // "{}", which changes nothing else. Loading first keeps the channel and feeds of the steps
    // before.
    update::UpdateConfig before = update::load_update_config(updates_file(c));
    before.last_error = "it failed";
    update::save_update_config(updates_file(c), before);
    ASSERT_EQ(json_of(call(c.app, "set_update_config", s.args)), "null");
    const update::UpdateConfig after = update::load_update_config(updates_file(c));
    EXPECT_EQ(after.channel, s.channel);
    EXPECT_EQ(after.stable_feed, s.stable);
    EXPECT_EQ(after.dev_feed, s.dev);
    EXPECT_EQ(after.last_error, std::nullopt);
  }
}

TEST(UpdateFeedCommands, ListAndCheckReadTheChannelsFeed) {
  CoreApp c = CoreApp::make();
  // With no feed set, the check quietly answers null, while asking for the list is an error.
  EXPECT_EQ(json_of(call(c.app, "check_update")), "null");
  EXPECT_EQ(error_of(call(c.app, "list_updates")), update::kNoFeedText);
  // The feed is a file in the temporary folder, so reading it needs no server.
  const std::filesystem::path feed = c.dir / "feed";
  std::filesystem::create_directories(feed);
  ASSERT_TRUE(write_text_file(
      feed / "latest.json",
      R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"vandu-1.1.0.run","signature":"c2ln"}},"notes":"new"})"));
  ASSERT_EQ(json_of(call(c.app, "set_update_config", R"({"stableFeed":")" + (feed / "latest.json").string() + R"("})")),
            "null");
  // "current" is the running version, and 1.1.0 is above 1.0.9, so "downgrade" is false. The feed
  // names no build and no date, and both still appear, as null.
  const std::string offer =
      R"({"version":"1.1.0","current":"1.0.9","notes":"new","canInstall":false,"channel":"stable","build":null,"date":null,"downgrade":false})";
  EXPECT_EQ(json_of(call(c.app, "check_update")), offer);
  // The list holds the same object as the check, so the two commands must describe a release
  // alike.
  EXPECT_EQ(json_of(call(c.app, "list_updates")), "[" + offer + "]");
  // A copy never packaged does not update itself; the refusal records nothing.
  const std::string stored = nuvex::testing::fixtures::text_or_empty(updates_file(c));
  EXPECT_EQ(error_of(call(c.app, "install_update", R"({"version":null})")),
            "This installation is updated by running a newer Vandu setup.");
  // Equal text before and after means that the refusal was not saved as a last error either.
  EXPECT_EQ(nuvex::testing::fixtures::text_or_empty(updates_file(c)), stored);
  EXPECT_EQ(c.app->recording_install_host().exit_code(), -1);
  // Its arguments are read first: an unknown key is ignored, a version of another type refused.
  EXPECT_EQ(error_of(call(c.app, "install_update", R"({"version":null,"other":"x"})")),
            "This installation is updated by running a newer Vandu setup.");
  EXPECT_EQ(error_of(call(c.app, "install_update", R"({"version":5})")),
            "invalid args `version` for command `install_update`: invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace nuvex::app::commands
