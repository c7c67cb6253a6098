/*
 * Drives the tray icon through a recording tray host, with a real core and a recorded main window
 * behind it. Each test builds the tray from one set of services, acts through the menu, the icon
 * or the tray's own update calls, and then reads back the menu, image and tooltip. The panel
 * colour and the interface language are shared by the whole process, so tests that depend on them
 * set them first and put the language back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/host/recording_tray.hpp"
#include "app/shell/tray.hpp"
#include "app/shell/tray_flags.hpp"
#include "app/shell/ui_language.hpp"
#include "app/shell/window_manager.hpp"
#include "app/tests/commands/support/core_app.hpp"
#include "nuvex-base/json/parse.hpp"

namespace nuvex::app::shell {
namespace {

using host::TrayImage;
using host::TrayMenuEntry;

// The value is divided by 1024 until it falls below 1024 or three divisions are done. 1572864
// takes two divisions and gives 1.5 MB/s, while 2^40 stops after the third and reads 1024.0 GB/s.
// Below 1024 nothing is divided and no decimal is shown.
TEST(TraySpeedText, AtMostThreeDivisionsWithOneDecimal) {
  struct Case {
    std::uint64_t speed;
    const char* text;
  } cases[] = {
      {0, "0 B/s"},
      {512, "512 B/s"},
      {1023, "1023 B/s"},
      {1024, "1.0 KB/s"},
      {1572864, "1.5 MB/s"},
      {5ULL << 20, "5.0 MB/s"},
      {1ULL << 30, "1.0 GB/s"},
      {1ULL << 40, "1024.0 GB/s"},
  };
  for (const Case& c : cases) EXPECT_EQ(tray_speed_text(c.speed), c.text) << c.speed;
}

// A real Core behind a headless application whose main window is a recorded one.
struct TrayHome {
  commands::testing::CoreApp core_app = commands::testing::CoreApp::make();
  host::RecordingTrayHost tray_host;
  std::shared_ptr<host::RecordingWindow> main = std::make_shared<host::RecordingWindow>("main", false);
  int exits = 0;
  int theme_watches = 0;

  // The main window is registered before any tray is built, so menu actions that show it find it
  // in the window host.
  TrayHome() { core_app.app->window_host().add(main); }

  // The callbacks capture `this`, so the home must stay where it is and outlive the tray. The
  // tests declare it before the tray, which destroys the tray first.
  TrayServices services() {
    return TrayServices{.host = &tray_host,
                        .windows = &core_app.app->windows(),
                        .core = [this] { return core_app.core; },
                        .request_exit = [this] { ++exits; },
                        .watch_panel_theme = [this] { ++theme_watches; }};
  }
  // A failed build is reported here and comes back as null, so callers assert on the pointer
  // before they use it.
  std::shared_ptr<Tray> build() {
    auto tray = Tray::build(services());
    if (!tray) ADD_FAILURE() << tray.error();
    return tray ? *tray : nullptr;
  }
  host::RecordingTrayIcon& icon() { return *tray_host.icon; }
  const TrayMenuEntry& entry(std::string_view id) {
    // The menu is copied into storage that outlives the call, since a reference into it is
    // returned. The next call on the same thread replaces that storage, so use the entry at once
    // and do not hold two.
    static thread_local std::vector<TrayMenuEntry> menu;
    menu = icon().menu();
    for (const auto& e : menu) {
      if (e.id == id) return e;
    }
    throw std::runtime_error("no entry " + std::string(id));
  }
};

TEST(Tray, BuildsTheTwelveEntriesTheIdleImageOfThePanelAndTheBareTooltip) {
  panel_is_light() = false;
  TrayHome home;
  auto tray = home.build();
  ASSERT_TRUE(tray);
  std::vector<std::string> ids;
  // Separators are written as "-", so a single comparison covers both the order of the entries and
  // the grouping.
  for (const auto& e : home.icon().menu()) ids.push_back(e.kind == TrayMenuEntry::Kind::Separator ? "-" : e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"show", "add", "-", "pause_all", "resume_all", "limiter", "-", "mini",
                                            "dropzone", "-", "hide_tray", "quit"}));
  EXPECT_EQ(home.entry("add").text, "Add URL…");
  EXPECT_EQ(home.entry("limiter").kind, TrayMenuEntry::Kind::Check);
  EXPECT_FALSE(home.entry("limiter").checked);
  EXPECT_EQ(home.icon().tooltip(), "VANDU");
  EXPECT_EQ(home.icon().image(), TrayImage::IdleForDarkPanel);
  EXPECT_TRUE(home.icon().visible());
  EXPECT_EQ(home.theme_watches, 1);

  // An error from the tray host must come back from the build unchanged.
  home.tray_host.fail_with = "no panel";
  EXPECT_EQ(Tray::build(home.services()).error(), "no panel");
}

TEST(Tray, StartsHiddenAndCheckedAsTheStoredSettingsSay) {
  TrayHome home;
  // The settings are stored before the build, because this test checks the state the tray takes
  // from them when it is made.
  ASSERT_TRUE(home.core_app.core->update_settings(
      *json::parse(R"({"general":{"hideTrayIcon":true},"downloads":{"speedLimiterEnabled":true}})")));
  panel_is_light() = true;
  auto tray = home.build();
  // The flag is put back at once, which is harmless to the check below: the image was already
  // chosen during the build.
  panel_is_light() = false;
  ASSERT_TRUE(tray);
  EXPECT_FALSE(home.icon().visible());
  EXPECT_TRUE(home.entry("limiter").checked);
  EXPECT_EQ(home.icon().image(), TrayImage::IdleForLightPanel);
}

TEST(Tray, TheTooltipCountsTheSpeedAndTheImageChangesOnlyWithTheActivity) {
  panel_is_light() = false;
  TrayHome home;
  auto tray = home.build();
  ASSERT_TRUE(tray);
  tray->update_tooltip(3, 2ULL << 20, true);
  EXPECT_EQ(home.icon().tooltip(), "VANDU — 3 downloading · 2.0 MB/s");
  EXPECT_EQ(home.icon().image(), TrayImage::ActiveForDarkPanel);
  EXPECT_TRUE(tray_shows_activity());
  // The number of image sets is compared as well as the image, so setting the same image again
  // would also be caught.
  const int images = home.icon().image_sets();
  tray->update_tooltip(2, 512, false);
  EXPECT_EQ(home.icon().tooltip(), "VANDU — 2 downloading · 512 B/s");
  EXPECT_EQ(home.icon().image_sets(), images);

  panel_is_light() = true;  // the panel turned light while downloads run
  tray->set_icon(tray_shows_activity());
  EXPECT_EQ(home.icon().image(), TrayImage::ActiveForLightPanel);
  panel_is_light() = false;

  // Zero downloads give the idle text without a count or a speed, and the image goes back to idle.
  tray->update_tooltip(0, 0, true);
  EXPECT_EQ(home.icon().tooltip(), "VANDU — idle");
  EXPECT_EQ(home.icon().image(), TrayImage::IdleForDarkPanel);
  EXPECT_FALSE(tray_shows_activity());
}

TEST(Tray, ANewLanguageRelabelsTheMenuAtOnceAndTheTooltipAtItsNextRefresh) {
  TrayHome home;
  auto tray = home.build();
  ASSERT_TRUE(tray);
  tray->update_tooltip(0, 0, false);
  ASSERT_TRUE(store_ui_language("de"));
  tray->relabel_menu();
  EXPECT_EQ(home.entry("show").text, "VANDU öffnen");
  EXPECT_EQ(home.entry("limiter").text, "Geschwindigkeitsbegrenzung");
  // Relabelling touches only the menu. The tooltip keeps its old text until the next update call
  // builds it again in the new language.
  EXPECT_EQ(home.icon().tooltip(), "VANDU — idle");
  tray->update_tooltip(0, 0, false);
  EXPECT_EQ(home.icon().tooltip(), "VANDU — untätig");
  // Later tests in this process expect English texts, so the stored language is emptied again.
  store_ui_language("");
}

TEST(Tray, TheMenuActsOnTheCoreAndTheWindows) {
  TrayHome home;
  auto tray = home.build();
  ASSERT_TRUE(tray);
  auto& icon = home.icon();

  // Each choice flips the stored setting, and the check mark follows it: on after the first, off
  // after the second.
  icon.choose("limiter");
  EXPECT_TRUE(home.core_app.core->settings().downloads.speed_limiter_enabled);
  EXPECT_TRUE(home.entry("limiter").checked);
  icon.choose("limiter");
  EXPECT_FALSE(home.entry("limiter").checked);

  icon.choose("add");
  auto addurl = home.core_app.app->window_host().window("addurl");
  ASSERT_TRUE(addurl);
  icon.choose("mini");
  EXPECT_TRUE(home.core_app.app->window_host().window("mini"));

  EXPECT_FALSE(home.main->visible().value_or(true));
  // Hiding the icon also shows the main window, since otherwise the user could be left with
  // neither.
  icon.choose("hide_tray");
  EXPECT_TRUE(home.core_app.core->settings().general.hide_tray_icon);
  EXPECT_TRUE(home.main->visible().value_or(false));
  EXPECT_FALSE(icon.visible());

  icon.choose("quit");
  // An unknown entry id must do nothing, so the exit count stays at the one from "quit".
  icon.choose("nosuch");
  EXPECT_EQ(home.exits, 1);
}

TEST(Tray, ActivatingTheIconShowsTheMainWindow) {
  TrayHome home;
  auto tray = home.build();
  ASSERT_TRUE(tray);
  home.icon().activate();
  EXPECT_TRUE(home.main->visible().value_or(false));
  EXPECT_TRUE(home.core_app.app->windows().main_flags().shown);
}

}  // namespace
}  // namespace nuvex::app::shell
