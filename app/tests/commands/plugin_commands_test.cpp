/*
 * Exercises the calls a page makes to its host for windows, dialogs, the opener and exit, and the
 * open_tools command. A call carries the label of the window it comes from, and the host acts on
 * that window, so the tests pass a label with each one. Nothing touches a real desktop: windows
 * keep a list of the requests made to them, dialogs give answers queued beforehand, and the opener
 * notes addresses and paths. The tests make a call, compare its reply and then read those records.
 */
#include <gtest/gtest.h>

#include "app/commands/app_handle.hpp"
#include "app/commands/dispatcher.hpp"
#include "app/tests/commands/support/calls.hpp"
#include "nuvex-base/json/parse.hpp"

// The host's own calls under "plugin:", with the headless application's recorded windows, queued
// dialogs and recording opener.
namespace nuvex::app::commands {
namespace {

using host::RecordingWindow;
using testing::error_of;
using testing::json_of;
using testing::start_call;

// Turns an unknown command and a call that gets no reply into error replies, so the tests can
// handle every outcome with json_of and error_of. The texts "unknown" and "no reply" come from
// here, not from the host.
Reply call_from(const std::shared_ptr<HeadlessApp>& app, std::string window, std::string name,
                std::string_view args = "{}") {
  auto pending = start_call(app, std::move(name), args, std::move(window));
  if (!pending.known) return ErrorReply{"unknown"};
  auto reply = pending.wait();
  return reply ? std::move(*reply) : Reply(ErrorReply{"no reply"});
}

// The main window is added by hand under its plain label. Other kinds are opened with the key "1",
// which becomes part of the label: "details" gives "details-1".
std::shared_ptr<HeadlessApp> app_with(std::initializer_list<std::string_view> kinds) {
  auto app = std::make_shared<HeadlessApp>();
  for (std::string_view kind : kinds) {
    if (kind == "main") {
      app->window_host().add(std::make_shared<RecordingWindow>("main"));
    } else {
      // A window that fails to open is reported as a test failure, but the app is still returned.
      EXPECT_TRUE(app->windows().open_kind_window(kind, "1"));
    }
  }
  return app;
}

TEST(PluginCommands, TheyAreTheHostsOwnTableNotTheCommandTable) {
  for (const CommandDescriptor* d : plugin_table()) {
    EXPECT_TRUE(d->name.starts_with("plugin:")) << d->name;
    // Compares addresses: the lookup must return the table's own entry, not another one with the
    // same name.
    EXPECT_EQ(find_command(d->name), d);
  }
  for (const CommandDescriptor* d : command_table()) EXPECT_FALSE(d->name.starts_with("plugin:")) << d->name;
  // The names the pages use.
  for (std::string_view name : {"plugin:window|show", "plugin:window|close", "plugin:window|minimize",
                                "plugin:window|toggle_maximize", "plugin:window|is_maximized",
                                "plugin:window|set_always_on_top", "plugin:window|start_dragging",
                                "plugin:window|outer_size", "plugin:window|inner_size", "plugin:window|scale_factor",
                                "plugin:window|outer_position", "plugin:window|set_size", "plugin:window|set_position",
                                "plugin:window|is_visible", "plugin:window|hide", "plugin:dialog|pick_folder",
                                "plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message",
                                "plugin:dialog|ask", "plugin:opener|open_url", "plugin:opener|open_path",
                                "plugin:opener|reveal", "plugin:process|exit"}) {
    EXPECT_NE(find_command(name), nullptr) << name;
  }
  // Names are matched with their case.
  EXPECT_EQ(find_command("plugin:window|Show"), nullptr);
}

TEST(PluginCommands, CloseDestroysAWindowButAsksMainToClose) {
  auto app = app_with({"main", "capture"});
  // Both windows are fetched before anything closes, because the host no longer finds capture-1
  // afterwards while its record is still needed.
  auto capture = app->window_host().recorded("capture-1");
  auto main = app->window_host().recorded("main");
  // Makes main turn down the close request, so the request can be counted while the window stays.
  main->set_state([](RecordingWindow::State& s) { s.refuse_close = true; });
  EXPECT_EQ(json_of(call_from(app, "capture-1", "plugin:window|close")), "null");
  EXPECT_EQ(capture->count("destroy"), 1u);
  EXPECT_FALSE(app->window_host().recorded("capture-1"));
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:window|close")), "null");
  EXPECT_EQ(main->count("close request"), 1u);
  EXPECT_EQ(main->count("destroy"), 0u);
  // A call from a label whose window is gone is an error, not a silent null.
  EXPECT_EQ(error_of(call_from(app, "capture-1", "plugin:window|close")), "window not found");
}

TEST(PluginCommands, TheCallingWindowIsTheOneControlled) {
  auto app = app_with({"main", "details"});
  auto details = app->window_host().recorded("details-1");
  EXPECT_EQ(json_of(call_from(app, "details-1", "plugin:window|show")), "null");
  EXPECT_EQ(json_of(call_from(app, "details-1", "plugin:window|is_visible")), "true");
  EXPECT_EQ(json_of(call_from(app, "details-1", "plugin:window|set_always_on_top", R"({"enabled": true})")), "null");
  EXPECT_EQ(json_of(call_from(app, "details-1", "plugin:window|toggle_maximize")), "null");
  EXPECT_EQ(json_of(call_from(app, "details-1", "plugin:window|is_maximized")), "true");
  EXPECT_EQ(json_of(call_from(app, "details-1", "plugin:window|outer_size")), R"({"width":760,"height":600})");
  // The scale is written as a floating-point number, hence 1.0 and not 1.
  EXPECT_EQ(json_of(call_from(app, "details-1", "plugin:window|scale_factor")), "1.0");
  EXPECT_EQ(json_of(call_from(app, "details-1", "plugin:window|minimize")), "null");
  // Four of the eight calls act and leave five entries, because showing this window also focuses
  // it. The four that only ask, such as is_visible and outer_size, leave none.
  EXPECT_EQ(details->requests(), (std::vector<std::string>{"show", "focus", "keep_above on", "toggle_maximize",
                                                            "minimize"}));
  // Main was there all the time and received nothing, so the calls went by the caller's label.
  EXPECT_TRUE(app->window_host().recorded("main")->requests().empty());
  EXPECT_TRUE(error_of(call_from(app, "details-1", "plugin:window|set_always_on_top", "{}")).starts_with("invalid args"));
}

// The mini window grows upward: it reads its place, asks a logical size and moves its top.
TEST(PluginCommands, AWindowReadsItsPlaceAndSetsItsSizeAndPosition) {
  auto app = std::make_shared<HeadlessApp>();
  // Opened without a key, the window's label is the kind alone.
  ASSERT_TRUE(app->windows().open_kind_window("mini", std::nullopt));
  auto mini = app->window_host().recorded("mini");
  // Opening the window may leave requests of its own, so their number is noted and only later ones
  // are compared.
  std::size_t before = mini->requests().size();
  EXPECT_EQ(json_of(call_from(app, "mini", "plugin:window|set_position", R"({"x": 40, "y": -20})")), "null");
  EXPECT_EQ(json_of(call_from(app, "mini", "plugin:window|outer_position")), R"({"x":40,"y":-20})");
  EXPECT_EQ(json_of(call_from(app, "mini", "plugin:window|set_size", R"({"width": 320, "height": 212})")), "null");
  // Held in one variable so that both iterators below belong to the same vector.
  auto requests = mini->requests();
  EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end()),
            (std::vector<std::string>{"move 40 -20", "resize 320 212"}));
  // A width of zero, a height far too large, a missing height and the keys of a position are all
  // refused as bad arguments.
  for (std::string_view bad : {R"({"width": 0, "height": 100})", R"({"width": 100, "height": 1e9})",
                               R"({"width": 100})", R"({"x": 1, "y": 2})"}) {
    EXPECT_TRUE(error_of(call_from(app, "mini", "plugin:window|set_size", bad)).starts_with("invalid args")) << bad;
  }
  // Positions may be negative, as the -20 above shows, but must be whole numbers.
  EXPECT_TRUE(error_of(call_from(app, "mini", "plugin:window|set_position", R"({"x": 1.5, "y": 2})")).starts_with("invalid args"));
  // The five refused calls added nothing: the two requests are the move and the resize.
  EXPECT_EQ(mini->requests().size(), before + 2);
}

TEST(PluginCommands, AFloatingWindowShowsWithoutTakingTheFocus) {
  auto app = std::make_shared<HeadlessApp>();
  ASSERT_TRUE(app->windows().open_kind_window("pulse", std::nullopt));
  auto pulse = app->window_host().recorded("pulse");
  std::size_t before = pulse->requests().size();
  EXPECT_EQ(json_of(call_from(app, "pulse", "plugin:window|show")), "null");
  auto requests = pulse->requests();
  // One request, where the details window got a show followed by a focus.
  EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end()),
            (std::vector<std::string>{"show_without_focus"}));
}

TEST(PluginCommands, DialogsAnswerWhatTheUserChose) {
  auto app = app_with({"main"});
  // Answers are handed out in the order they are queued. Five are queued for eight dialogs, so the
  // last three find none and behave as if the user had cancelled.
  auto& dialogs = app->queued_dialogs();
  dialogs.queue(json::Value("/home/u/Downloads"));
  dialogs.queue(json::Value(json::Array{json::Value("/a"), json::Value("/b")}));
  dialogs.queue(json::Value("/a"));
  dialogs.queue(json::Value("/save/here.txt"));
  dialogs.queue(json::Value(true));
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:dialog|pick_folder", R"({"defaultPath": "/home/u"})")),
            R"("/home/u/Downloads")");
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:dialog|open",
                              R"({"multiple": true, "filters": [{"name": "Torrents", "extensions": ["torrent"]}]})")),
            R"(["/a","/b"])");
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:dialog|open", "{}")), R"("/a")");
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:dialog|save", R"({"defaultPath": "/save/x.txt"})")),
            R"("/save/here.txt")");
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:dialog|ask", R"({"message": "Delete?", "kind": "warning"})")),
            "true");
  // Nothing queued: the user cancelled.
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:dialog|open", R"({"directory": true})")), "null");
  // A cancelled question answers false and not null, so the page always gets a boolean from it.
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:dialog|ask", R"({"message": "Sure?"})")), "false");
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:dialog|message", R"({"message": "Done", "title": "T"})")), "null");

  // The record follows the order of the calls, cancelled ones included: 0 is pick_folder, 1 the
  // open with several files, 4 the first ask and 7 the message.
  auto asked = dialogs.asked();
  ASSERT_EQ(asked.size(), 8u);
  const auto& folder = std::get<host::OpenDialog>(asked[0].dialog);
  // Picking a folder is the ordinary open dialog with its directory flag set.
  EXPECT_TRUE(folder.directory);
  EXPECT_EQ(folder.default_path, "/home/u");
  const auto& several = std::get<host::OpenDialog>(asked[1].dialog);
  EXPECT_TRUE(several.multiple);
  EXPECT_EQ(several.filters, (std::vector<host::FileFilter>{{"Torrents", {"torrent"}}}));
  EXPECT_EQ(std::get<host::MessageDialog>(asked[4].dialog).kind, host::MessageKind::warning);
  // Ask and message share one dialog type, and this flag marks the one that wants an answer.
  EXPECT_TRUE(asked[4].question);
  EXPECT_EQ(std::get<host::MessageDialog>(asked[7].dialog).title, "T");
  EXPECT_EQ(asked[7].window, "main");
}

TEST(PluginCommands, PagesOpenOnlyWebAndMailAddresses) {
  auto app = app_with({"main"});
  // The scheme is matched without regard to case, as the last address shows.
  for (std::string_view url : {"https://example.org/a b", "http://127.0.0.1:8080/", "mailto:someone@example.org",
                               "HTTPS://EXAMPLE.ORG/"}) {
    SCOPED_TRACE(url);
    std::string args = R"({"url": ")" + std::string(url) + "\"}";
    EXPECT_EQ(json_of(call_from(app, "main", "plugin:opener|open_url", args)), "null");
  }
  // Other schemes and texts that are no address at all get the same error, whatever they contain.
  for (std::string_view url : {"file:///etc/passwd", "javascript:alert(1)", "vandu://app/index.html",
                               "ftp://example.org/", "steam://run/1", "", "not a url", "/etc/passwd"}) {
    SCOPED_TRACE(url);
    std::string args = R"({"url": ")" + std::string(url) + "\"}";
    EXPECT_EQ(error_of(call_from(app, "main", "plugin:opener|open_url", args)),
              "only http, https and mailto addresses may be opened");
  }
  // Exactly the four accepted addresses, and none of the eight refused. They arrive in normal
  // form: the space has become %20, and the capital scheme and host are lower case.
  EXPECT_EQ(app->recording_opener().urls(),
            (std::vector<std::string>{"https://example.org/a%20b", "http://127.0.0.1:8080/",
                                      "mailto:someone@example.org", "https://example.org/"}));
}

TEST(PluginCommands, PathsGoToTheOpenerAndItsFailureIsTheAnswer) {
  auto app = app_with({"main"});
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:opener|open_path", R"({"path": "/tmp/a.txt"})")), "null");
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:opener|reveal", R"({"path": "/tmp/b.txt"})")), "null");
  // Set only now, so the two calls above succeed and the next one fails.
  app->recording_opener().fail_with("no file manager");
  EXPECT_EQ(error_of(call_from(app, "main", "plugin:opener|reveal", R"({"path": "/tmp/c"})")), "no file manager");
  // Holds only the path from open_path; the revealed one is not mixed in.
  EXPECT_EQ(app->recording_opener().opened(), (std::vector<std::filesystem::path>{"/tmp/a.txt"}));
}

TEST(PluginCommands, ExitStartsTheOneExit) {
  auto app = app_with({"main"});
  EXPECT_EQ(json_of(call_from(app, "main", "plugin:process|exit")), "null");
  // The headless app counts the request instead of ending the process, which lets the test read
  // the count afterwards.
  EXPECT_EQ(app->exit_requests(), 1);
}

TEST(OpenTools, OpensTheToolsWindowThenHandsItTheRequest) {
  // No window is added, so the tools window is the first one this host builds.
  auto app = std::make_shared<HeadlessApp>();
  EXPECT_EQ(json_of(call_from(app, "main", "open_tools", R"({"request": {"tab": "convert", "paths": []}})")), "null");
  EXPECT_EQ(json_of(call_from(app, "main", "open_tools", R"({"request": {"tab": "convert", "paths": []}})")), "null");
  auto builds = app->window_host().builds();
  // Two requests but one window: the second call uses the one already open.
  ASSERT_EQ(builds.size(), 1u);
  // The requested tab is part of the address the window is built with.
  EXPECT_EQ(builds[0].route, "/tools/convert");
  EXPECT_TRUE(error_of(call_from(app, "main", "open_tools", R"({"request": "shrink"})")).starts_with("invalid args"));
}

}  // namespace
}  // namespace nuvex::app::commands
