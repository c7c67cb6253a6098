#pragma once

#include <optional>
#include <string_view>

#include "nuvex-core/settings/appearance.hpp"

// The desktop's light or dark preference as the tray and the windows follow it.
namespace nuvex::app::shell {

inline constexpr std::string_view kPanelThemeTarget = "VANDU::tray::taskbar";

// The first reading: sets `panel_is_light()` and logs "taskbar: light" or "taskbar: dark".
void note_first_panel_theme(bool light);
// A later reading: swaps it in; when it differs logs "taskbar: now light|dark" and returns true
// (the tray's image should be redrawn), else false and nothing logged.
bool note_panel_theme(bool light);

// The portal's appearance "color-scheme" (0 none, 1 prefer dark, 2 prefer light): light only for 2.
constexpr bool portal_scheme_is_light(unsigned scheme) { return scheme == 2; }
// GNOME's "color-scheme" key ("default", "prefer-dark", "prefer-light"): light only for "prefer-light".
constexpr bool gnome_scheme_is_light(std::string_view scheme) { return scheme == "prefer-light"; }

// The dark-theme wish a window's theme setting gives the toolkit: dark, light, or none (follow the
// desktop) for "system".
constexpr std::optional<bool> prefers_dark_theme(core::settings::Theme theme) {
  switch (theme) {
    case core::settings::Theme::dark:
      return true;
    case core::settings::Theme::light:
      return false;
    default:
      return std::nullopt;
  }
}

}  // namespace nuvex::app::shell
