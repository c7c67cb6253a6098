/*
 * Checks three start-up decisions as plain functions of their inputs, with no window or tray
 * built. The argument list decides whether a start is hidden, a fixed set of names decides which
 * window kinds are tracked, and the hidden flag together with two stored settings decides whether
 * the main window stays hidden. The first and last of these run tables of cases, and each row's
 * name goes into the failure trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/launch_flags.hpp"
#include "app/shell/main_window_start.hpp"
#include "app/shell/window_kinds.hpp"

namespace nuvex::app::shell {
namespace {

// Matching is by whole argument and by exact bytes, at any position after the program name. That
// is why "--background=1" and a link that contains "--background" both leave the start visible.
TEST(LaunchFlags, OnlyTheExactWordsAnywhereMakeAHiddenStart) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool hidden;
  } cases[] = {
      {"background alone", {"vandu", "--background"}, true},
      {"background after a link", {"vandu", "https://example.com/a.zip", "--background"}, true},
      {"minimized", {"vandu", "--minimized"}, true},
      {"nothing", {"vandu"}, false},
      {"other capitals", {"vandu", "--Background"}, false},
      {"one hyphen", {"vandu", "-background"}, false},
      {"with a value", {"vandu", "--background=1"}, false},
      {"inside a link", {"vandu", "https://example.com/?--background"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_hidden_start(c.args), c.hidden);
  }
}

TEST(WindowKinds, ExactlyElevenKindsAreTracked) {
  for (const char* kind : {"main", "batch", "video", "model", "tools", "addurl", "details", "capture", "torrent",
                           "complete", "progress"}) {
    EXPECT_TRUE(is_tracked_window_kind(kind)) << kind;
  }
  // Near misses must be refused too: "Main" differs in case, "main " has a trailing space, and
  // "details-1" is a window label rather than a kind.
  for (const char* kind : {"mini", "pulse", "dropzone", "Main", "main ", "details-1", ""}) {
    EXPECT_FALSE(is_tracked_window_kind(kind)) << kind;
  }
}

// Either reason to hide is enough, but a hidden tray icon overrides both. Without the icon and
// without a window, the user would have nothing on screen to open the program from.
TEST(MainWindowStart, AHiddenStartKeepsTheWindowHiddenOnlyWhileTheTrayIconShows) {
  struct Case {
    const char* name;
    bool start_hidden;
    bool start_minimized;
    bool hide_tray_icon;
    MainWindowStart start;
  } cases[] = {
      {"plain start", false, false, false, MainWindowStart::CheckShown},
      {"--background", true, false, false, MainWindowStart::KeepHidden},
      {"startMinimized", false, true, false, MainWindowStart::KeepHidden},
      {"--background, hideTrayIcon", true, false, true, MainWindowStart::CheckShown},
      {"startMinimized, hideTrayIcon", false, true, true, MainWindowStart::CheckShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::settings::General general;
    general.start_minimized = c.start_minimized;
    general.hide_tray_icon = c.hide_tray_icon;
    EXPECT_EQ(main_window_start(c.start_hidden, general), c.start);
  }
}

}  // namespace
}  // namespace nuvex::app::shell
