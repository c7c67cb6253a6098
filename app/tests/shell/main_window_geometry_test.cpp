/*
 * Checks where the main window is placed: first the plain fitting of a rectangle to the monitors,
 * then its use on a recorded window. A geometry comes from the state file or, ahead of it, from
 * the one remembered from an earlier window. It is fitted to a monitor's work area and reaches the
 * window as a move and a resize, which the recording window lists as text. An empty request list
 * therefore means that the geometry was not applied.
 */
#include "app/shell/main_window_geometry.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/host/recording_window_host.hpp"
#include "app/shell/window_state_file.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::shell {
namespace {

using host::Monitor;
using host::RecordingWindow;

// At scale 1.0 physical and logical sizes are the same numbers, so tests on this screen need no
// conversion.
constexpr Monitor kScreen{{0, 0, 1920, 1040}, 1.0};

TEST(FitMainWindowGeometry, FitsToTheMonitorItOverlapsMost) {
  struct Case {
    const char* name;
    MainWindowGeometry geometry;
    // Frame offsets, taken off the fitted position: with 4 and 30, a window fitted to 0, 0 is
    // placed at -4, -30.
    std::int32_t dx, dy;
    std::vector<Monitor> monitors;
    std::optional<FittedGeometry> fitted;
  };
  const Monitor left{{0, 0, 1000, 1000}, 1.0};
  const Monitor right{{1000, 0, 1000, 1000}, 1.0};
  // Partly off the right edge: 1500 + 800 passes 1920, so x becomes 1920 - 800 = 1120. Equal
  // overlap: 900 to 1100 lies 100 wide on both monitors, the later one wins and x moves up to
  // 1000. From 850 to 1050 it is 150 against 50, so the first wins and x becomes 1000 - 200 = 800.
  // The far negative position sits at the edge of the 32-bit range, where a careless subtraction
  // would overflow.
  const Case cases[] = {
      {"too big: shrunk to the work area at its top left, less the frame", {0, 0, 3000, 2000}, 4, 30, {kScreen},
       FittedGeometry{{-4, -30}, {1920, 1040}}},
      {"inside: left alone", {100, 100, 800, 600}, 0, 0, {kScreen}, FittedGeometry{{100, 100}, {800, 600}}},
      {"partly off the right edge: moved in", {1500, 100, 800, 600}, 0, 0, {kScreen},
       FittedGeometry{{1120, 100}, {800, 600}}},
      {"right of every screen: not applied", {5000, 0, 800, 600}, 0, 0, {kScreen}, std::nullopt},
      {"touching the edge only: not applied", {1920, 0, 800, 600}, 0, 0, {kScreen}, std::nullopt},
      {"no monitors: not applied", {0, 0, 800, 600}, 0, 0, {}, std::nullopt},
      {"equal overlap: the later monitor", {900, 0, 200, 200}, 0, 0, {left, right},
       FittedGeometry{{1000, 0}, {200, 200}}},
      {"more on the first: the first", {850, 0, 200, 200}, 0, 0, {left, right}, FittedGeometry{{800, 0}, {200, 200}}},
      {"far negative position stays in range", {-2147483647, -2147483647, 800, 600}, 0, 0, {kScreen}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit_main_window_geometry(c.geometry, c.dx, c.dy, c.monitors), c.fitted) << c.name;
  }
}

// The file stands before place, which is given a pointer to it. The folder is new for each Place,
// so no saved entry carries over from one case to the next.
struct Place {
  nuvex::testing::fixtures::TempDir dir = *nuvex::testing::fixtures::TempDir::create("main-geometry");
  WindowStateFile file{dir.path() / std::string(kWindowStateFileName)};
  MainWindowPlace place{&file, [] { return std::vector<Monitor>{kScreen}; }};
  std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>("main");

  void write(std::string_view text) { std::ofstream(file.path()) << text; }
};

TEST(RestoreMainWindowGeometry, TakesTheSavedEntryOnlyWhenItIsWhole) {
  struct Case {
    const char* file;
    bool applied;
  };
  // A bad entry is dropped whole, with neither a move nor a resize. 4294967306 is 2^32 + 10, which
  // would pass for a plausible 10 if it were cut to 32 bits.
  const Case cases[] = {
      {R"({"main":{"x":-500,"y":-200,"width":3000,"height":2000}})", true},
      {R"({"main":{"x":10,"y":10,"width":800,"height":600,"maximized":true}})", false},
      {R"({"main":{"x":10,"y":10,"width":0,"height":600}})", false},
      {R"({"main":{"x":10,"y":10,"width":2.5,"height":600}})", false},
      {R"({"main":{"x":4294967306,"y":10,"width":800,"height":600}})", false},
      {R"({"main":[]})", false},
      {R"(not json)", false},
  };
  for (const auto& c : cases) {
    Place p;
    p.write(c.file);
    p.place.restore_main_window_geometry(*p.window);
    EXPECT_EQ(!p.window->requests().empty(), c.applied) << c.file;
  }
  Place p;
  p.write(R"({"main":{"x":-500,"y":-200,"width":3000,"height":2000}})");
  p.place.restore_main_window_geometry(*p.window);
  // The position -500, -200 moves up to 0, 0 and 3000 by 2000 shrinks to the work area.
  EXPECT_EQ(p.window->requests(), (std::vector<std::string>{"move 0 0", "resize 1920 1040"}));
}

TEST(RestoreMainWindowGeometry, TheRememberedGeometryIsTakenOnce) {
  Place p;
  p.write(R"({"main":{"x":10,"y":20,"width":800,"height":600}})");
  auto old = std::make_shared<RecordingWindow>("main");
  old->set_state([](RecordingWindow::State& s) { s.position = {300, 200}, s.size = {1000, 700}; });
  p.place.remember_main_window_geometry(*old);
  // The remembered geometry wins over the file's entry and is used up here, so the second window
  // below falls back to the file.
  p.place.restore_main_window_geometry(*p.window);
  auto second = std::make_shared<RecordingWindow>("main");
  p.place.restore_main_window_geometry(*second);
  EXPECT_EQ(p.window->requests(), (std::vector<std::string>{"move 300 200", "resize 1000 700"}));
  EXPECT_EQ(second->requests(), (std::vector<std::string>{"move 10 20", "resize 800 600"})) << "the file's entry";
}

TEST(RestoreMainWindowGeometry, AMaximisedOrFullScreenWindowIsLeftAlone) {
  // The unary plus turns both lambdas into plain function pointers; without it they would have two
  // different types and could not share the list.
  for (auto edit : {+[](RecordingWindow::State& s) { s.maximized = true; },
                    +[](RecordingWindow::State& s) { s.fullscreen = true; }}) {
    Place p;
    auto old = std::make_shared<RecordingWindow>("main");
    old->set_state([](RecordingWindow::State& s) { s.position = {300, 200}, s.size = {1000, 700}; });
    p.place.remember_main_window_geometry(*old);
    p.window->set_state(edit);
    p.place.restore_main_window_geometry(*p.window);
    EXPECT_TRUE(p.window->requests().empty());
    EXPECT_TRUE(p.place.remembered()) << "the remembered geometry stays";
  }
}

TEST(RestoreMainWindowGeometry, SizesInLogicalUnitsOnAScaledMonitor) {
  Place p;
  p.write(R"({"main":{"x":100,"y":100,"width":1600,"height":1000}})");
  p.window->set_state([](RecordingWindow::State& s) { s.monitor = Monitor{{0, 0, 3840, 2160}, 2.0}; });
  // The fixture's own place knows kScreen alone, so another one over the same file supplies the
  // scaled monitor. The position stays in physical pixels while the size is divided by the scale:
  // 1600 / 2 = 800 and 1000 / 2 = 500.
  MainWindowPlace scaled{&p.file, [] { return std::vector<Monitor>{Monitor{{0, 0, 3840, 2160}, 2.0}}; }};
  scaled.restore_main_window_geometry(*p.window);
  EXPECT_EQ(p.window->requests(), (std::vector<std::string>{"move 100 100", "resize 800 500"}));
}

}  // namespace
}  // namespace nuvex::app::shell
