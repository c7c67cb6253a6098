/*
 * Sends window commands with JSON arguments through `call` and checks both the JSON answer or
 * error text and what the recording window host saw. Most tests need only a HeadlessApp; the start
 * visibility test builds a CoreApp for each case because it also changes settings. The interface
 * language is stored through a free function and not on the app, so the test that changes it sets
 * it back to empty at its end.
 */
#include <gtest/gtest.h>

#include "app/commands/app_handle.hpp"
#include "app/shell/ui_language.hpp"
#include "app/tests/commands/support/calls.hpp"
#include "app/tests/commands/support/core_app.hpp"
#include "nuvex-base/json/parse.hpp"

// The pages' window commands over the window manager of a headless application.
namespace nuvex::app::commands {
namespace {

using host::RecordingWindow;
using testing::call;
using testing::error_of;
using testing::json_of;

TEST(WindowCommands, OpenWindowBuildsOnceAndBringsTheOpenWindowUp) {
  auto app = std::make_shared<HeadlessApp>();
  EXPECT_EQ(json_of(call(app, "open_window", R"({"kind":"addurl","id":null})")), "null");
  // Leaving `id` out counts the same as null: both calls lead to the one "addurl" window.
  EXPECT_EQ(json_of(call(app, "open_window", R"({"kind":"addurl"})")), "null");
  auto addurl = app->window_host().recorded("addurl");
  ASSERT_TRUE(addurl);
  EXPECT_EQ(addurl->build().route, "/addurl");
  EXPECT_EQ(app->window_host().window_labels().size(), 1U);

  EXPECT_EQ(json_of(call(app, "open_details", R"({"id":"abc"})")), "null");
  EXPECT_EQ(json_of(call(app, "open_details", R"({"id":"abc"})")), "null");
  EXPECT_TRUE(app->window_host().recorded("details-abc"));
  // The details label joins the kind and the id, so "abc" gives "details-abc". Two calls with the
  // same id raise the count from 1 to 2, not to 3.
  EXPECT_EQ(app->window_host().window_labels().size(), 2U);

  // The two refusals have different causes: "add url" is a proper string but its space makes it no
  // valid label, while 5 already fails as an argument of the wrong type.
  EXPECT_EQ(error_of(call(app, "open_window", R"({"kind":"add url"})")), "invalid window label");
  EXPECT_EQ(error_of(call(app, "open_window", R"({"kind":5})")),
            "invalid args `kind` for command `open_window`: invalid type: integer `5`, expected a string");
}

TEST(WindowCommands, TheTogglesOpenThenClose) {
  auto app = std::make_shared<HeadlessApp>();
  // A toggle answers with the state it leads to: true once the window is open, false once it is
  // closed.
  EXPECT_EQ(json_of(call(app, "toggle_mini")), "true");
  auto mini = app->window_host().recorded("mini");
  ASSERT_TRUE(mini);
  EXPECT_EQ(json_of(call(app, "toggle_mini")), "false");
  EXPECT_EQ(json_of(call(app, "toggle_dropzone")), "true");
  EXPECT_EQ(json_of(call(app, "place_pulse", R"({"height":null,"width":null})")), "null")
      << "no pulse window: nothing to do";
}

TEST(WindowCommands, ShowMainShowsTheMainWindow) {
  auto app = std::make_shared<HeadlessApp>();
  auto main = std::make_shared<RecordingWindow>("main");
  // The window has to be in the host before the command runs. An unknown visibility counts as
  // hidden below, so the check cannot pass by accident.
  app->window_host().add(main);
  EXPECT_EQ(json_of(call(app, "show_main")), "null");
  EXPECT_TRUE(main->visible().value_or(false));
}

TEST(WindowCommands, TheMainWindowStartsVisibleByTheLaunchTheFirstShowAndTheSetting) {
  // An earlier show outweighs the rest: with `shown_before` the answer is "true" even for a hidden
  // launch or a minimised start. Without it, either of those two gives "false".
  struct Case {
    const char* name;
    bool hidden_launch;
    bool shown_before;
    bool start_minimized;
    const char* answer;
  } cases[] = {
      {"plain start", false, false, false, "true"},
      {"start minimised", false, false, true, "false"},
      {"hidden launch", true, false, false, "false"},
      {"hidden launch, shown once", true, true, false, "true"},
      {"shown once, start minimised", false, true, true, "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each case keeps a show made in one row from counting in the next.
    auto home = testing::CoreApp::make();
    home.app->set_launched_hidden(c.hidden_launch);
    if (c.shown_before) home.app->windows().show_main_window();
    // Rows without the minimised start send an empty object and so rely on the value a new core
    // begins with.
    ASSERT_TRUE(home.core->update_settings(
        *json::parse(c.start_minimized ? R"({"general":{"startMinimized":true}})" : "{}")));
    EXPECT_EQ(json_of(call(home.app, "main_window_starts_visible")), c.answer);
  }
}

TEST(WindowCommands, ANewLanguageRelabelsTheTrayAndTheOpenWindowsOnce) {
  auto app = std::make_shared<HeadlessApp>();
  EXPECT_EQ(json_of(call(app, "open_window", R"({"kind":"addurl"})")), "null");
  auto addurl = app->window_host().recorded("addurl");
  ASSERT_TRUE(addurl);
  EXPECT_EQ(json_of(call(app, "set_ui_language", R"({"language":""})")), "null");
  EXPECT_EQ(app->tray_relabels(), 0) << "the stored language starts empty";
  EXPECT_EQ(addurl->count("relabel"), 0U);
  EXPECT_EQ(json_of(call(app, "set_ui_language", R"({"language":"de"})")), "null");
  // The second "de" changes nothing, so the counts below stay at one.
  EXPECT_EQ(json_of(call(app, "set_ui_language", R"({"language":"de"})")), "null");
  EXPECT_EQ(app->tray_relabels(), 1);
  EXPECT_EQ(addurl->count("relabel"), 1U);
  EXPECT_EQ(shell::translate_ui_text("Pause all"), "Alle pausieren");
  shell::store_ui_language("");
}

}  // namespace
}  // namespace nuvex::app::commands
