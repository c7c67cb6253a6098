#include <gtest/gtest.h>

#include "app/shell/panel_theme.hpp"
#include "app/shell/tray_flags.hpp"
#include "nuvex-base/log/memory_sink.hpp"

namespace nuvex::app::shell {
namespace {

TEST(PanelTheme, OnlyARealChangeRedrawsAndIsLogged) {
  log::CapturedLog log;
  note_first_panel_theme(true);
  EXPECT_TRUE(panel_is_light());
  EXPECT_TRUE(log.contains("taskbar: light"));
  EXPECT_FALSE(note_panel_theme(true)) << "another value changed, the theme stayed";
  EXPECT_FALSE(log.contains("taskbar: now"));
  EXPECT_TRUE(note_panel_theme(false));
  EXPECT_TRUE(log.contains("taskbar: now dark"));
  EXPECT_FALSE(panel_is_light());
}

TEST(PanelTheme, TheDesktopsWordsForLightAndTheWindowsDarkWish) {
  EXPECT_FALSE(portal_scheme_is_light(0));
  EXPECT_FALSE(portal_scheme_is_light(1));
  EXPECT_TRUE(portal_scheme_is_light(2));
  EXPECT_TRUE(gnome_scheme_is_light("prefer-light"));
  EXPECT_FALSE(gnome_scheme_is_light("default"));
  EXPECT_FALSE(gnome_scheme_is_light("prefer-dark"));
  EXPECT_EQ(prefers_dark_theme(core::settings::Theme::dark), true);
  EXPECT_EQ(prefers_dark_theme(core::settings::Theme::light), false);
  EXPECT_EQ(prefers_dark_theme(core::settings::Theme::system), std::nullopt);
}

}  // namespace
}  // namespace nuvex::app::shell
