/*
 * Checks how window placement is kept as JSON, one entry per window kind, and how it is put back
 * on a window. The file tests work on a real file in a temporary folder. The save and restore
 * tests hand recording windows to save_window_state and restore_window_state, then read either the
 * file or the list of requests the window received. Positions pass through unchanged, while sizes
 * are stored multiplied by the monitor scale and divided by it again on restore. The last test
 * takes the same path through WindowManager.
 */
#include "app/shell/window_state.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/host/recording_window_host.hpp"
#include "app/shell/window_manager.hpp"
#include "app/shell/window_state_file.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::shell {
namespace {

using host::RecordingWindow;
using host::SavedWindowState;

// dir must stay declared before file, because file's initializer reads dir.path() and members are
// initialized in declaration order. The Vandu subfolder does not exist at first; write() or the
// first successful save creates it.
struct StateFolder {
  nuvex::testing::fixtures::TempDir dir = *nuvex::testing::fixtures::TempDir::create("window-state");
  WindowStateFile file{dir.path() / "Vandu" / std::string(kWindowStateFileName)};

  void write(std::string_view text) const {
    std::filesystem::create_directories(file.path().parent_path());
    std::ofstream(file.path(), std::ios::binary) << text;
  }
  std::string text() const {
    std::ifstream in(file.path(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
};

// Position is in physical pixels and size in logical ones, so scale decides what gets stored:
// 400x300 at 2.0 is saved as 800x600.
std::shared_ptr<RecordingWindow> window_at(std::string label, host::PhysicalPosition position, host::LogicalSize size,
                                           double scale = 1.0) {
  auto window = std::make_shared<RecordingWindow>(std::move(label));
  window->set_state([&](RecordingWindow::State& s) {
    s.position = position;
    s.size = size;
    s.monitor = host::Monitor{{0, 0, 3840, 2160}, scale};
  });
  return window;
}

TEST(WindowStatePath, IsTheConfigFoldersVanduFolder) {
  platform::FakeEnvironment env;
  env.set("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(window_state_path(env), std::filesystem::path("/cfg/Vandu/.window-state.json"));
}

TEST(WindowStateKinds, OnlyMainAndDetailsRestoreAtCreation) {
  EXPECT_TRUE(restores_at_creation("main"));
  EXPECT_TRUE(restores_at_creation("details"));
  EXPECT_FALSE(restores_at_creation("capture"));
  EXPECT_FALSE(placed_after_build("main"));
  EXPECT_FALSE(placed_after_build("details"));
  // The arrow needs a value here: capture has parts to place after the build, with size switched
  // off, whereas main and details give none at all.
  EXPECT_FALSE(placed_after_build("capture")->size);
  EXPECT_TRUE(placed_after_build("progress")->size);
}

TEST(SavedStateEntry, RefusesEntriesThatAreNotWhole) {
  struct Case {
    const char* entry;
    bool valid;
  };
  // The rows sit on the limits of the number types. Width may be 4294967295, the largest unsigned
  // 32-bit value, and one more is refused; x must fit a signed 32-bit integer, so 2147483648 and
  // -2147483649 each miss by one. The first row also shows that maximized may be left out, while a
  // missing x may not.
  const Case cases[] = {
      {R"({"x":-10,"y":20,"width":800,"height":600})", true},
      {R"({"x":0,"y":0,"width":4294967295,"height":1,"maximized":true})", true},
      {R"({"x":0,"y":0,"width":0,"height":600})", false},
      {R"({"x":0,"y":0,"width":2.5,"height":600})", false},
      {R"({"x":0,"y":0,"width":-5,"height":600})", false},
      {R"({"x":0,"y":0,"width":4294967296,"height":600})", false},
      {R"({"x":2147483648,"y":0,"width":800,"height":600})", false},
      {R"({"x":-2147483649,"y":0,"width":800,"height":600})", false},
      {R"({"x":"10","y":0,"width":800,"height":600})", false},
      {R"({"y":0,"width":800,"height":600})", false},
      {R"([1,2])", false},
  };
  for (const auto& c : cases) {
    // Each entry is wrapped into a whole file that parses, so a refusal comes from
    // saved_state_entry and not from the JSON parser.
    auto file = json::parse(std::string(R"({"main":)") + c.entry + "}");
    ASSERT_TRUE(file) << c.entry;
    EXPECT_EQ(saved_state_entry(*file, "main").has_value(), c.valid) << c.entry;
  }
}

TEST(WindowStateFile, SavesAndReadsBackEachKind) {
  StateFolder folder;
  // The order is x, y, width, height, then maximized as the first of the two flags. A negative x
  // is kept, as for a window partly left of the origin.
  SavedWindowState main{-10, 20, 1280, 800, false, false};
  SavedWindowState details{5, 6, 600, 400, true, false};
  ASSERT_TRUE(folder.file.save("main", main));
  ASSERT_TRUE(folder.file.save("details", details));
  EXPECT_EQ(folder.file.saved("main"), main);
  EXPECT_EQ(folder.file.saved("details"), details);
  EXPECT_FALSE(folder.file.saved("capture"));
  // A new store on the same file (the next run) finds both.
  WindowStateFile next(folder.file.path());
  EXPECT_EQ(next.saved("details"), details);
  // No temporary sibling is left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.file.path().parent_path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(WindowStateFile, AnUnreadableOrMalformedFileCountsAsEmpty) {
  // The texts fail at different depths: "{" does not parse, "[]" and "null" parse but are no
  // objects, and the last is a proper object whose main entry is a number.
  for (std::string_view text : {"", "{", "[]", "null", "{\"main\": 5}"}) {
    // A new folder for each text, since the save below replaces the malformed file.
    StateFolder folder;
    folder.write(text);
    EXPECT_FALSE(folder.file.saved("main")) << text;
    // Saving over it starts a fresh file and keeps the new entry.
    ASSERT_TRUE(folder.file.save("details", {1, 2, 300, 200, false, false})) << text;
    EXPECT_TRUE(folder.file.saved("details")) << text;
  }
}

TEST(WindowStateFile, KeepsOtherKindsAndUnknownMembersOnSave) {
  StateFolder folder;
  folder.write(R"({"main":{"x":1,"y":2,"width":300,"height":200},"other":{"keep":true}})");
  ASSERT_TRUE(folder.file.save("details", {1, 2, 300, 200, false, false}));
  // Looks at the raw JSON because "other" has no position or size, so saved() could not show that
  // it survived.
  auto file = json::parse(folder.text());
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->find("main"));
  EXPECT_TRUE(file->find("other"));
}

TEST(WindowStateFile, ASaveThatCannotWriteIsAnErrorAndKeepsTheOldFile) {
  StateFolder folder;
  folder.write(R"({"main":{"x":1,"y":2,"width":300,"height":200}})");
  // Read and execute still let the old file be opened, but nothing can be created or renamed in
  // the folder. The file itself stays writable, so a save that wrote straight into it would
  // succeed and be noticed here.
  std::filesystem::permissions(folder.file.path().parent_path(), std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_exec);
  auto saved = folder.file.save("main", {9, 9, 900, 900, false, false});
  // Put back before the skip and the checks, so the folder's contents can be deleted whichever way
  // the test ends.
  std::filesystem::permissions(folder.file.path().parent_path(), std::filesystem::perms::owner_all);
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  EXPECT_FALSE(saved);
  EXPECT_EQ(folder.file.saved("main"), (SavedWindowState{1, 2, 300, 200, false, false}));
}

TEST(SaveWindowState, SavesTrackedKindsUnderTheirKindAndNeverTheFloatingOnes) {
  StateFolder folder;
  save_window_state(folder.file, *window_at("capture-abc", {100, 50}, {400, 300}, 2.0));
  for (const char* label : {"mini", "dropzone", "pulse"}) save_window_state(folder.file, *window_at(label, {1, 1}, {10, 10}));
  // The label's suffix is dropped, so "capture-abc" is stored as "capture". The size doubles with
  // the scale of 2.0, and the position stays 100, 50.
  EXPECT_EQ(folder.file.saved("capture"), (SavedWindowState{100, 50, 800, 600, false, false}));
  auto file = json::parse(folder.text());
  ASSERT_TRUE(file);
  // One member in total shows that the three floating windows added nothing under any name.
  EXPECT_EQ(file->as_object()->size(), 1u);
}

TEST(SaveWindowState, AMaximisedWindowKeepsThePlaceSavedBefore) {
  StateFolder folder;
  ASSERT_TRUE(folder.file.save("main", {10, 20, 1000, 700, false, false}));
  auto window = window_at("main", {0, 0}, {1920, 1080});
  // While maximized the window reports 0, 0 and 1920x1080. Storing that would lose the place to
  // return to, so only the flag changes in the entry.
  window->set_state([](RecordingWindow::State& s) { s.maximized = true; });
  save_window_state(folder.file, *window);
  EXPECT_EQ(folder.file.saved("main"), (SavedWindowState{10, 20, 1000, 700, true, false}));
}

TEST(SaveWindowState, AGoneWindowSavesNothing) {
  StateFolder folder;
  auto window = window_at("details", {1, 2}, {300, 200});
  window->destroy();
  save_window_state(folder.file, *window);
  EXPECT_FALSE(std::filesystem::exists(folder.file.path()));
}

TEST(RestoreWindowState, GivesBackTheAskedPartsInTheWindowsUnits) {
  StateFolder folder;
  ASSERT_TRUE(folder.file.save("progress", {30, 40, 800, 600, true, false}));
  auto position_only = window_at("progress-1", {0, 0}, {100, 100}, 2.0);
  // The parts argument decides what is restored, not the window's kind: capture's parts applied to
  // a progress window move it and leave its size alone.
  restore_window_state(folder.file, *position_only, *placed_after_build("capture"));
  EXPECT_EQ(position_only->requests(), (std::vector<std::string>{"move 30 40"}));
  auto sized = window_at("progress-2", {0, 0}, {100, 100}, 2.0);
  restore_window_state(folder.file, *sized, *placed_after_build("progress"));
  // The saved 800x600 divided by the scale of 2.0 gives 400x300, while the move keeps its numbers.
  // The entry is saved as maximized, yet progress's parts do not ask for that.
  EXPECT_EQ(sized->requests(), (std::vector<std::string>{"move 30 40", "resize 400 300"}));
  auto whole = window_at("progress-3", {0, 0}, {100, 100});
  restore_window_state(folder.file, *whole, RestoreParts{});
  // Default RestoreParts asks for everything. The maximize request comes after the move and
  // resize, so the normal place is set first.
  EXPECT_EQ(whole->requests(), (std::vector<std::string>{"move 30 40", "resize 800 600", "toggle_maximize"}));
  // Nothing was saved under "details", so the window gets no request at all.
  auto none = window_at("details", {0, 0}, {100, 100});
  restore_window_state(folder.file, *none, RestoreParts{});
  EXPECT_TRUE(none->requests().empty());
}

}  // namespace
}  // namespace nuvex::app::shell

namespace nuvex::app::shell {
namespace {

// The saved state the window manager gives back after a build: "details" whole, a capture window
// its position only, a progress window its position and size, a mini window nothing.
TEST(WindowManagerSavedState, EachKindGetsItsPartsBack) {
  StateFolder folder;
  for (const char* kind : {"details", "capture", "progress", "mini"}) {
    // Mini gets an entry too, so its unchanged position below comes from the manager's choice and
    // not from a missing entry.
    ASSERT_TRUE(folder.file.save(kind, {30, 40, 640, 480, false, false}));
  }
  host::RecordingWindowHost windows;
  WindowManager manager{WindowManagerOptions{.host = &windows, .window_state = &folder.file}};
  ASSERT_TRUE(manager.open_kind_window("details", std::nullopt));
  // The second argument becomes the label's suffix, giving "capture-a1"; with std::nullopt the
  // label is the bare kind.
  ASSERT_TRUE(manager.open_kind_window("capture", "a1"));
  ASSERT_TRUE(manager.open_kind_window("progress", "7"));
  ASSERT_TRUE(manager.open_kind_window("mini", std::nullopt));
  auto details = windows.recorded("details")->state();
  EXPECT_EQ(details.position, (host::PhysicalPosition{30, 40}));
  EXPECT_EQ(details.size, (host::LogicalSize{640, 480}));
  auto capture = windows.recorded("capture-a1")->state();
  EXPECT_EQ(capture.position, (host::PhysicalPosition{30, 40}));
  EXPECT_NE(capture.size, (host::LogicalSize{640, 480})) << "a capture window keeps its own size";
  EXPECT_EQ(windows.recorded("progress-7")->state().size, (host::LogicalSize{640, 480}));
  EXPECT_NE(windows.recorded("mini")->state().position, (host::PhysicalPosition{30, 40}));
}

}  // namespace
}  // namespace nuvex::app::shell
