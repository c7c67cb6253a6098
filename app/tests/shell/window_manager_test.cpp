/*
 * Tests the window manager and the functions it rests on: labels and routes, the look of each
 * kind, placement on the monitor, and the start script. A kind and an optional id form a label,
 * the label decides whether a window is built or an open one is brought up, and the recording host
 * keeps each build and request for the checks. Time comes from a manual clock, so delayed checks
 * run only when a test moves it. Most tests make a fresh set of these parts, so no window carries
 * over.
 */
#include "app/shell/window_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <limits>
#include <thread>
#include <vector>

#include "app/host/page_events.hpp"
#include "app/host/recording_window_host.hpp"
#include "app/shell/window_kind.hpp"
#include "app/shell/window_placement.hpp"
#include "app/shell/window_state_file.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::shell {
namespace {

using host::RecordingWindow;
using host::RecordingWindowHost;

// A main thread that is whoever calls (the events reach their pages at once).
class InlineMain final : public host::MainThread {
 public:
  bool on_main() const override { return true; }
  void run_on_main(std::function<void()> work) override { work(); }
};

// The order of the members matters. The manager holds pointers to the host, the pages and the
// clock, and the pages use the main thread, so the manager is made last and destroyed first.
struct Windows {
  concurrency::ManualClock clock;
  InlineMain main;
  host::PageEvents pages{main};
  RecordingWindowHost host;
  WindowManager manager{WindowManagerOptions{.host = &host, .pages = &pages, .clock = &clock}};
};

std::shared_ptr<RecordingWindow> recorded(Windows& w, std::string_view label) { return w.host.recorded(label); }

// An absent id and an empty one differ: nullopt gives "mini" and "/mini", while an empty id still
// adds the separator and gives "torrent-" and "/torrent/".
TEST(WindowLabels, KindAndIdGiveLabelAndRoute) {
  struct Case {
    std::string_view kind;
    std::optional<std::string_view> id;
    std::string_view label;
    std::string_view route;
  };
  for (const Case& c : {Case{"details", "3f2a", "details-3f2a", "/details/3f2a"},
                        Case{"torrent", "", "torrent-", "/torrent/"},
                        Case{"mini", std::nullopt, "mini", "/mini"},
                        Case{"capture", "a-b-c", "capture-a-b-c", "/capture/a-b-c"}}) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(window_label(c.kind, c.id), c.label);
    EXPECT_EQ(window_route(c.kind, c.id), c.route);
  }
}

// The kind ends at the first dash, so "progress-ab-cd" gives "progress". A label whose front part
// is not a kind that takes ids comes back whole, as "pulse-x" and "Capture-1" do.
TEST(WindowLabels, TheKindOfALabel) {
  struct Case {
    std::string_view label;
    std::string_view kind;
  };
  for (const Case& c : {Case{"capture-17", "capture"}, Case{"progress-ab-cd", "progress"}, Case{"details", "details"},
                        Case{"mini", "mini"}, Case{"main", "main"}, Case{"pulse-x", "pulse-x"},
                        Case{"torrent-", "torrent"}, Case{"Capture-1", "Capture-1"}, Case{"", ""}}) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(window_label_kind(c.label), c.kind);
  }
}

TEST(WindowKinds, TheTableAndItsLastRow) {
  const auto& pulse = window_kind_look("pulse");
  EXPECT_EQ(pulse.title, "VANDU Pulse");
  EXPECT_EQ(pulse.size, (host::LogicalSize{440, 110}));
  EXPECT_EQ(pulse.min_size, (host::LogicalSize{420, 110}));
  EXPECT_TRUE(pulse.floating);
  EXPECT_TRUE(pulse.keep_above);
  EXPECT_FALSE(pulse.resizable);

  const auto& addurl = window_kind_look("addurl");
  EXPECT_EQ(addurl.title, "Add URL");
  EXPECT_TRUE(addurl.drop_keep_above_on_focus);
  EXPECT_FALSE(addurl.floating);
  EXPECT_TRUE(window_kind_look("batch").drop_keep_above_on_focus);
  EXPECT_FALSE(window_kind_look("video").drop_keep_above_on_focus);
  // Only the tools window takes files dropped from other programs.
  EXPECT_TRUE(window_kind_look("tools").takes_file_drops);
  EXPECT_FALSE(window_kind_look("dropzone").takes_file_drops);
  EXPECT_FALSE(window_kind_look("addurl").takes_file_drops);

  // Unknown names, including ones that differ only in case or by a space, get the look of the
  // table's fallback row instead of an error.
  for (std::string_view other : {"foo", "Mini", "", "mini "}) {
    SCOPED_TRACE(other);
    const auto& look = window_kind_look(other);
    EXPECT_EQ(look.title, "VANDU");
    EXPECT_EQ(look.size, (host::LogicalSize{720, 560}));
    EXPECT_EQ(look.min_size, (host::LogicalSize{420, 240}));
    EXPECT_TRUE(look.resizable);
    EXPECT_FALSE(look.keep_above);
    EXPECT_FALSE(look.floating);
  }
}

TEST(WindowLabels, OnlyLettersDigitsAndDashesMayFormALabel) {
  for (std::string_view good : {"capture", "a-B-9", "-"}) EXPECT_TRUE(check_window_kind(good)) << good;
  // The bytes C3 A9 are one accented letter in UTF-8; only ASCII letters count.
  for (std::string_view bad : {"", "a'b", "a\"b", "a b", "a/b", "a\\b", "caf\xC3\xA9", "a\nb"}) {
    auto checked = check_window_kind(bad);
    ASSERT_FALSE(checked) << bad;
    EXPECT_EQ(checked.error(), "invalid window label");
  }
  // An empty id is accepted although an empty kind is not, which fits labels such as "torrent-".
  EXPECT_TRUE(check_window_id(""));
  EXPECT_FALSE(check_window_id("x');alert(1);//"));
}

// The script sets the route only when the page has no hash yet, so a page that already has one
// keeps it.
TEST(WindowLabels, TheRouteIsAStringLiteralInTheStartScript) {
  EXPECT_EQ(route_script("/details/3f2a"),
            "if (!location.hash) history.replaceState(null, '', '#' + \"/details/3f2a\");");
  // Even a route that escaped the label check could not end the literal.
  auto script = route_script("/x');alert(1);('\"\\");
  // The route sits between double quotes, so double quotes and backslashes are escaped and single
  // quotes may stay as they are.
  EXPECT_EQ(script, "if (!location.hash) history.replaceState(null, '', '#' + \"/x');alert(1);('\\\"\\\\\");");
}

TEST(WindowManager, AKindNotInTheTableGetsTheLastRow) {
  Windows w;
  ASSERT_TRUE(w.manager.open_kind_window("foo", std::nullopt));
  auto builds = w.host.builds();
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0].label, "foo");
  EXPECT_EQ(builds[0].route, "/foo");
  EXPECT_EQ(builds[0].look, window_kind_look("foo"));
}

// The list of requests is compared whole, so it also shows that the first opening sent this window
// no request at all. The second sends exactly these three, in this order.
TEST(WindowManager, AnOpenWindowIsBroughtUpNotBuiltAgain) {
  Windows w;
  log::CapturedLog log;
  ASSERT_TRUE(w.manager.open_kind_window("details", "7"));
  EXPECT_TRUE(log.contains("VANDU::windows: opened window details-7"));
  auto details = recorded(w, "details-7");
  ASSERT_TRUE(details);
  ASSERT_TRUE(w.manager.open_kind_window("details", "7"));
  EXPECT_EQ(w.host.builds().size(), 1u);
  EXPECT_EQ(details->requests(), (std::vector<std::string>{"unminimize", "show", "focus"}));
}

// The quote is tried once in the id and once in the kind. The refusal comes before the host is
// asked to build anything.
TEST(WindowManager, AKindOrIdWithAQuoteIsRefused) {
  Windows w;
  for (auto [kind, id] : {std::pair<std::string_view, std::string_view>{"capture", "1'"}, {"cap\"ture", "1"}}) {
    auto opened = w.manager.open_kind_window(kind, id);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "invalid window label");
  }
  EXPECT_TRUE(w.host.builds().empty());
}

// One thread claims the label and builds while the other seven find it pending. Those return
// success at once without waiting for the window, which is what lets the held build go on.
TEST(WindowManager, EightThreadsOpeningOneCaptureBuildOneWindow) {
  Windows w;
  constexpr int kThreads = 8;
  std::mutex mutex;
  std::condition_variable changed;
  int returned = 0;
  int builds = 0;
  // The one build waits until every other caller has come back: each met the pending label.
  w.host.on_build = [&](const host::WindowBuild&) -> std::expected<void, std::string> {
    std::unique_lock lock(mutex);
    ++builds;
    // Waits for seven returns, not eight, since the building thread cannot return from inside its
    // own build. The timeout keeps a regression from hanging the test for good.
    changed.wait_for(lock, std::chrono::seconds(60), [&] { return returned == kThreads - 1; });
    return {};
  };
  std::atomic<int> succeeded{0};
  {
    // The latch releases all threads together, so their calls overlap as much as possible.
    std::latch start(kThreads);
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        if (w.manager.open_kind_window("capture", "c1")) ++succeeded;
        // The lock is taken only after the open call has returned. Held across it, the building
        // thread would lock the same mutex twice in its build hook.
        std::lock_guard lock(mutex);
        ++returned;
        changed.notify_all();
      });
    }
  }
  // The threads were joined when the block ended, so the plain counters can be read without the
  // lock.
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(succeeded.load(), kThreads);
  ASSERT_EQ(w.host.builds().size(), 1u);
  EXPECT_EQ(w.host.builds()[0].label, "capture-c1");
  EXPECT_EQ(w.manager.count_kind_windows("capture"), 1u);
}

// The result tells the state after the call: true when the window was opened, false when it was
// closed.
TEST(WindowManager, ToggleOpensThenCloses) {
  Windows w;
  auto first = w.manager.toggle_app_window("mini");
  ASSERT_TRUE(first);
  EXPECT_TRUE(*first);
  auto mini = recorded(w, "mini");
  ASSERT_TRUE(mini);
  auto second = w.manager.toggle_app_window("mini");
  ASSERT_TRUE(second);
  EXPECT_FALSE(*second);
  EXPECT_EQ(mini->count("close request"), 1u);
  EXPECT_FALSE(recorded(w, "mini"));
}

TEST(WindowManager, AFailedBuildIsReturnedAndFreesTheLabel) {
  Windows w;
  log::CapturedLog log;
  w.host.on_build = [](const host::WindowBuild&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("no display"));
  };
  auto opened = w.manager.open_kind_window("capture", "1");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "no display");
  // The pending label was given up on failure; left behind, it would still be counted and would
  // block the retry below.
  EXPECT_EQ(w.manager.count_kind_windows("capture"), 0u);
  // This call returns nothing, so the log line is the only sign of its failure.
  w.manager.ensure_pulse();
  EXPECT_TRUE(log.contains("VANDU::windows: could not open VANDU Pulse: no display"));
  w.host.on_build = nullptr;
  EXPECT_TRUE(w.manager.open_kind_window("capture", "1"));
  EXPECT_TRUE(recorded(w, "capture-1"));
}

// Three are counted: the open "a" and "b", and "c", which is only claimed.
TEST(WindowManager, CountingProgressWindowsTakesOpenAndPendingLabels) {
  Windows w;
  ASSERT_TRUE(w.manager.open_kind_window("progress", "a"));
  ASSERT_TRUE(w.manager.open_kind_window("progress", "b"));
  ASSERT_TRUE(w.manager.open_kind_window("progress", std::nullopt));  // "progress" itself: not counted
  // The claim is held in a variable, because the label has to stay pending while the counts are
  // taken.
  auto pending = w.manager.claim_window_label("progress-c");
  ASSERT_TRUE(pending);
  auto again = w.manager.claim_window_label("progress-a");  // open: brought up, no claim
  EXPECT_FALSE(again);
  EXPECT_EQ(w.manager.count_kind_windows("progress"), 3u);
  EXPECT_EQ(w.manager.count_kind_windows("complete"), 0u);
  EXPECT_FALSE(w.manager.claim_window_label("progress-c")) << "a label being built is not claimed twice";
}

TEST(WindowManager, AProgressWindowIsClosedByItsItem) {
  Windows w;
  ASSERT_TRUE(w.manager.open_kind_window("progress", "a"));
  auto window = recorded(w, "progress-a");
  // An item without a progress window is ignored, and the windows of other items are left alone.
  w.manager.close_progress_window("b");
  EXPECT_EQ(window->count("close request"), 0u);
  w.manager.close_progress_window("a");
  EXPECT_EQ(window->count("close request"), 1u);
}

// The window sits 24 logical pixels in from the right and bottom edges of the work area, and
// raising lifts it by another 260. At scale 1 this gives x = 1920 - 360 - 24 = 1536 and y = 40 +
// 1040 - 220 - 24 = 836, or 576 when raised. At scale 2 both distances double to 48 and 520,
// because positions are in physical pixels.
TEST(WindowPlacement, TheCornerOfTheWorkArea) {
  struct Case {
    double scale;
    bool raise;
    host::PhysicalPosition at;
  };
  // A 1920 x 1040 work area below a 40-pixel panel; the mini window's outer size at each scale.
  for (const Case& c : {Case{1, false, {1920 - 360 - 24, 40 + 1040 - 220 - 24}},
                        Case{1, true, {1920 - 360 - 24, 40 + 1040 - 220 - 24 - 260}},
                        Case{2, false, {3840 - 720 - 48, 80 + 2080 - 440 - 48}},
                        Case{2, true, {3840 - 720 - 48, 80 + 2080 - 440 - 48 - 520}}}) {
    SCOPED_TRACE(c.scale);
    auto s = static_cast<std::uint32_t>(c.scale);
    host::Monitor monitor{{0, static_cast<std::int32_t>(40 * s), 1920 * s, 1040 * s}, c.scale};
    EXPECT_EQ(corner_position(monitor, {360 * s, 220 * s}, c.raise), c.at);
  }
  // A scale that is not a number gives no margin.
  host::Monitor odd{{0, 0, 1000, 1000}, std::numeric_limits<double>::quiet_NaN()};
  // Both the margin and the raise drop out, leaving the plain corner at 1000 - 100 = 900 on each
  // axis.
  EXPECT_EQ(corner_position(odd, {100, 100}, true), (host::PhysicalPosition{900, 900}));
}

// Each slot moves the window 32 logical pixels right and down, so slot 2 at scale 2 adds 128 and
// gives (838, 538). When the moved window would cross the right or bottom edge, the offset is
// counted from the top-left of the work area instead. With x at 1400, slot 1 would end at 1432 +
// 500 = 1932, past 1920, so it goes to (32, 40 + 32).
TEST(WindowPlacement, FurtherWindowsOfAKindCascadeInsideTheWorkArea) {
  struct Case {
    const char* name;
    host::PhysicalPosition base;
    std::size_t slot;
    double scale;
    host::PhysicalPosition at;
  };
  // A 500 x 300 window on a 1920 x 1040 work area below a 40-pixel panel.
  const Case cases[] = {
      {"the first stays", {710, 410}, 0, 1, {710, 410}},
      {"the second, one step", {710, 410}, 1, 1, {742, 442}},
      {"the third, two steps", {710, 410}, 2, 1, {774, 474}},
      {"steps are logical pixels", {710, 410}, 2, 2, {838, 538}},
      {"past the right edge starts at the top-left", {1400, 410}, 1, 1, {32, 72}},
      {"past the bottom edge too", {100, 760}, 2, 1, {64, 104}},
  };
  host::Monitor monitor{{0, 40, 1920, 1040}, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monitor.scale = c.scale;
    EXPECT_EQ(cascade_position(c.base, c.slot, monitor, {500, 300}), c.at);
  }
  // Centring uses the work area, so the panel counts: x = (1920 - 500) / 2 = 710 and y = 40 +
  // (1040 - 300) / 2 = 410.
  EXPECT_EQ(centred_position(monitor, {500, 300}), (host::PhysicalPosition{710, 410}));
}

// Three completions of a finished queue: the windows cascade from the centre (a fresh profile has
// no saved place) or from the saved place; a closed window's place is taken by the next one.
TEST(WindowManager, CompletionWindowsOpenAtOnceCascadeNotOnTopOfEachOther) {
  Windows w;
  for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(w.manager.open_kind_window("complete", id));
  // Slot 0 needs no move, so the first window has no request recorded after its build.
  EXPECT_TRUE(recorded(w, "complete-a")->requests().empty()) << "the first is centred where it is built";
  EXPECT_EQ(recorded(w, "complete-b")->state().position, (host::PhysicalPosition{710 + 32, 390 + 32}));
  EXPECT_EQ(recorded(w, "complete-c")->state().position, (host::PhysicalPosition{710 + 64, 390 + 64}));
  // Closing "b" frees slot 1, and "d" takes that place instead of going on to a fourth one.
  ASSERT_TRUE(recorded(w, "complete-b")->request_close());
  ASSERT_TRUE(w.manager.open_kind_window("complete", "d"));
  EXPECT_EQ(recorded(w, "complete-d")->state().position, (host::PhysicalPosition{710 + 32, 390 + 32}));
  // Other kinds, and windows without an id, keep their own places.
  ASSERT_TRUE(w.manager.open_kind_window("details", "1"));
  ASSERT_TRUE(w.manager.open_kind_window("details", "2"));
  // Details windows do not cascade, so the second one gets no move either.
  EXPECT_TRUE(recorded(w, "details-2")->requests().empty());

  auto dir = nuvex::testing::fixtures::TempDir::create("cascade").value();
  WindowStateFile state(dir.path() / ".window-state.json");
  ASSERT_TRUE(state.save("complete", host::SavedWindowState{100, 200, 500, 300}));
  Windows saved;
  // A second manager on the same host is needed here, because the one in the shared set has no
  // state file. The saved place takes over the role of the centre: the first window opens at (100,
  // 200), and the second one step further.
  WindowManager manager{WindowManagerOptions{.host = &saved.host, .window_state = &state, .clock = &saved.clock}};
  for (const char* id : {"a", "b"}) ASSERT_TRUE(manager.open_kind_window("complete", id));
  EXPECT_EQ(saved.host.recorded("complete-a")->state().position, (host::PhysicalPosition{100, 200}));
  EXPECT_EQ(saved.host.recorded("complete-b")->state().position, (host::PhysicalPosition{132, 232}));
}

// The drop zone is raised by 260 pixels, so it sits above the mini window and both can be seen.
// Its y is 1080 - 112 - 24 - 260 = 684, against 836 for the mini window. The details window is not
// a floating kind and gets no move.
TEST(WindowManager, FloatingWindowsArePlacedInTheCorner) {
  Windows w;
  ASSERT_TRUE(w.manager.open_kind_window("mini", std::nullopt));
  ASSERT_TRUE(w.manager.open_kind_window("dropzone", std::nullopt));
  ASSERT_TRUE(w.manager.open_kind_window("details", "1"));
  EXPECT_EQ(recorded(w, "mini")->state().position, (host::PhysicalPosition{1920 - 360 - 24, 1080 - 220 - 24}));
  EXPECT_EQ(recorded(w, "dropzone")->state().position,
            (host::PhysicalPosition{1920 - 112 - 24, 1080 - 112 - 24 - 260}));
  EXPECT_EQ(recorded(w, "details-1")->count("move 0 0"), 0u);
  EXPECT_TRUE(recorded(w, "details-1")->requests().empty());
}

TEST(WindowManager, AWindowOnNoMonitorStaysWhereItIs) {
  Windows w;
  ASSERT_TRUE(w.manager.open_kind_window("details", "1"));
  auto window = recorded(w, "details-1");
  // Without a monitor there is no work area to measure from, so no move may be requested.
  window->set_state([](RecordingWindow::State& s) { s.monitor.reset(); });
  w.manager.place_window_in_corner(*window, false);
  EXPECT_TRUE(window->requests().empty());
}

// The wanted size is limited before it is used: height to 110 through 2000 and width to at most
// 1000. A missing value or one that is not a number keeps the current size.
TEST(WindowManager, ThePulseWindowFollowsItsContent) {
  struct Case {
    std::string_view name;
    std::optional<double> height;
    std::optional<double> width;
    std::optional<host::LogicalSize> resized;  // from 440 x 110
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A change below one pixel is ignored: 110.6 and 440.9 differ from 440 x 110 by 0.6 and 0.9 and
  // cause no resize, while a height of 111 does. This keeps rounding in the page's measurements
  // from causing a stream of resizes.
  for (const Case& c : {Case{"tall", 5000, 300, host::LogicalSize{300, 2000}},
                        Case{"wide", 200, 1500, host::LogicalSize{1000, 200}},
                        Case{"half a pixel high", 0.5, 300, host::LogicalSize{300, 110}},
                        Case{"not a number", nan, nan, std::nullopt},
                        Case{"absent", std::nullopt, std::nullopt, std::nullopt},
                        Case{"below one pixel", 110.6, 440.9, std::nullopt},
                        Case{"one pixel", 111, 440, host::LogicalSize{440, 111}}}) {
    SCOPED_TRACE(c.name);
    Windows w;
    ASSERT_TRUE(w.manager.open_kind_window("pulse", std::nullopt));
    auto pulse = recorded(w, "pulse");
    // Opening the window already moved it to the corner. Those requests are counted here and cut
    // off below, so that only the effect of the placing call is checked.
    std::size_t placed = pulse->requests().size();  // the corner at the build
    w.manager.place_pulse_window(c.height, c.width);
    auto requests = pulse->requests();
    requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(placed));
    ASSERT_FALSE(requests.empty());
    // The move has to come after the resize, because the corner position depends on the new size.
    EXPECT_TRUE(requests.back().starts_with("move ")) << "re-placed in every case";
    EXPECT_EQ(requests.size(), c.resized ? 2u : 1u);
    if (c.resized) {
      EXPECT_EQ(pulse->state().size, *c.resized);
    }
  }
}

// A size report can arrive when no such window exists. It must not open one.
TEST(WindowManager, PlacingThePulseWithoutOneDoesNothing) {
  Windows w;
  w.manager.place_pulse_window(100, 100);
  EXPECT_TRUE(w.host.builds().empty());
}

// The size is given in logical pixels but the position in physical ones. At scale 2 the 440 x 300
// window covers 880 x 600, and with a margin of 48 its corner lies at (2912, 1512).
TEST(WindowManager, ThePulseAtScaleTwoIsSizedInLogicalPixels) {
  Windows w;
  ASSERT_TRUE(w.manager.open_kind_window("pulse", std::nullopt));
  auto pulse = recorded(w, "pulse");
  pulse->set_state([](RecordingWindow::State& s) { s.monitor = host::Monitor{{0, 0, 3840, 2160}, 2}; });
  w.manager.place_pulse_window(300, 440);
  EXPECT_EQ(pulse->state().size, (host::LogicalSize{440, 300}));
  EXPECT_EQ(pulse->state().position, (host::PhysicalPosition{3840 - 880 - 48, 2160 - 600 - 48}));
}

// Takes the parse result without checking it, so it may be used only with text known to be valid
// JSON.
json::Value parsed(std::string_view text) { return *json::parse(text); }

// A request that names a known tab and has paths is carried in the route as hexadecimal text, so
// its slashes and quotes cannot disturb the route. With no paths, the tab alone is enough. An
// unknown tab, or a request that is not an object, falls back to "/tools/convert".
TEST(WindowManager, TheToolsRouteCarriesItsRequest) {
  struct Case {
    std::string_view request;
    std::string route;
  };
  // This is the form in which the request is written out: keys in alphabetical order and no
  // spaces, whatever the order on the way in.
  const std::string shrink = R"({"paths":["/tmp/a.mp4"],"tab":"shrink"})";
  for (const Case& c : {Case{R"({"tab": "shrink", "paths": ["/tmp/a.mp4"]})", "/tools/shrink/" + hex_text(shrink)},
                        Case{R"({"tab": "convert", "paths": []})", "/tools/convert"},
                        Case{R"({"tab": "shrink", "paths": []})", "/tools/shrink"},
                        Case{R"({"tab": "zip"})", "/tools/convert"},
                        Case{R"({"paths": "x"})", "/tools/convert"},
                        Case{R"(["shrink"])", "/tools/convert"},
                        Case{R"("shrink")", "/tools/convert"}}) {
    SCOPED_TRACE(c.request);
    Windows w;
    ASSERT_TRUE(w.manager.open_tools_window(parsed(c.request)));
    ASSERT_EQ(w.host.builds().size(), 1u);
    EXPECT_EQ(w.host.builds()[0].label, "tools");
    EXPECT_EQ(w.host.builds()[0].route, c.route);
  }
  // Each byte becomes two lowercase digits: the brace is 7b, the quote 22 and the letter 61.
  EXPECT_EQ(hex_text("{\"a\""), "7b226122");
}

// A route is given when a window is built, so a window that is already open has to receive the new
// request as an event.
TEST(WindowManager, AnOpenToolsWindowGetsTheRequestAsAnEvent) {
  Windows w;
  ASSERT_TRUE(w.manager.open_tools_window(parsed(R"({"tab": "convert", "paths": []})")));
  std::vector<std::pair<std::string, std::string>> events;
  // The page is added after the first opening, so only the second request can reach it. Events are
  // delivered inside the call, so no waiting is needed before the checks.
  w.pages.add_page("tools", [&](const std::string& name, const std::shared_ptr<const std::string>& payload) {
    events.emplace_back(name, *payload);
  });
  ASSERT_TRUE(w.manager.open_tools_window(parsed(R"({"tab": "shrink", "paths": ["/a"]})")));
  EXPECT_EQ(w.host.builds().size(), 1u);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "tools-request");
  EXPECT_EQ(events[0].second, R"({"paths":["/a"],"tab":"shrink"})");
  EXPECT_EQ(recorded(w, "tools")->requests(), (std::vector<std::string>{"unminimize", "show", "focus"}));
}

TEST(WindowManager, ShowingTheMainWindow) {
  Windows w;
  int reopens = 0;
  // The manager is made by hand because this test needs the callback that starts the re-creation
  // of the main window.
  WindowManager manager{WindowManagerOptions{.host = &w.host, .clock = &w.clock, .reopen_main_window = [&] {
                                               ++reopens;
                                             }}};
  manager.show_main_window();
  EXPECT_EQ(reopens, 1) << "no main window: its re-creation starts";
  EXPECT_TRUE(manager.main_flags().shown.load());
  // The generation rises with each call to show the window, even when there is no window yet or
  // its re-creation is already under way. It therefore stands at 3 after the three calls of this
  // test.
  EXPECT_EQ(manager.main_flags().generation.load(), 1u);
  manager.show_main_window();
  EXPECT_EQ(reopens, 1) << "one re-creation at a time";
  // Nothing in this test finishes the re-creation, so the flag is cleared by hand.
  manager.main_flags().reopening = false;

  auto main = std::make_shared<RecordingWindow>("main");
  w.host.add(main);
  EXPECT_FALSE(manager.is_main_window_visible());
  manager.show_main_window();
  EXPECT_EQ(main->requests(), (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_TRUE(manager.is_main_window_visible());
  EXPECT_EQ(manager.main_flags().generation.load(), 3u);
  // A visibility query that fails counts as not visible.
  main->set_state([](RecordingWindow::State& s) { s.fail_queries = true; });
  EXPECT_FALSE(manager.is_main_window_visible());
}

// A new window is expected to be shown by its own page. If that has not happened after the delay,
// the manager shows and focuses it, so a page that fails to load does not leave an invisible
// window behind.
TEST(ShowCheck, AWindowThatDoesNotShowItselfIsShown) {
  Windows w;
  log::CapturedLog log;
  ASSERT_TRUE(w.manager.open_kind_window("addurl", std::nullopt));
  ASSERT_TRUE(w.manager.open_kind_window("pulse", std::nullopt));
  ASSERT_TRUE(w.manager.open_kind_window("details", "1"));
  recorded(w, "details-1")->show();  // its page showed it
  // Both checks must be asleep on the clock before it moves; otherwise a check that started late
  // would count its delay from the moved time and not fire below.
  ASSERT_TRUE(w.clock.wait_blocked(2)) << "two checks wait; none for the pulse window";
  // Stops one millisecond short of the delay, to show that the check does not fire early.
  w.clock.advance(kWindowShowDelay - std::chrono::milliseconds(1));
  EXPECT_EQ(recorded(w, "addurl")->shows(), 0u);
  w.clock.advance(std::chrono::milliseconds(1));
  auto addurl = recorded(w, "addurl");
  // The check runs on another thread, so the manual clock cannot tell when it is done. The real
  // clock bounds the wait, and the loop looks for the focus request because it is the last one
  // sent.
  const auto& clock = concurrency::steady_clock();
  auto deadline = clock.now() + std::chrono::seconds(30);
  while (addurl->count("focus") == 0 && clock.now() < deadline) std::this_thread::yield();
  EXPECT_EQ(addurl->requests(), (std::vector<std::string>{"show", "focus"}));
  EXPECT_TRUE(log.contains("window addurl did not show itself; showing it"));
  EXPECT_FALSE(log.contains("window details-1 did not show itself"));
  EXPECT_EQ(recorded(w, "pulse")->shows(), 0u);
  EXPECT_FALSE(addurl->state().keep_above) << "the add-address window drops keep-above at its first focus";
}

}  // namespace
}  // namespace nuvex::app::shell
