#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/host/window_host.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/settings.hpp"

// The shell's share of changed settings: launch at log-on, the main window's look, and the tray.
namespace nuvex::app::shell {

class Tray;

struct AppSettingsTargets {
  // The log-on entry as it is now (a failure counts as off), and switching it.
  std::function<bool()> autostart_enabled;
  std::function<std::expected<void, std::string>(bool enabled)> set_autostart;
  // The program runs from its build folder: a settings change never writes a log-on entry that
  // names it (only the Settings switch, a request of the user's own, does).
  bool development_build = false;
  // The main window's look from `appearance.windowMaterial` and `appearance.theme`.
  std::function<void(bool material, core::settings::Theme theme)> apply_window_material;
  host::WindowHost* windows = nullptr;
  std::function<std::shared_ptr<Tray>()> tray;
};

// Compares with the real state each time, so a change that failed is tried again next time; a
// failure is logged, never returned. A development build turns the entry off but never on.
void apply_app_settings(const AppSettingsTargets& targets, const core::settings::Settings& settings);

// Where the tray's images are written for the panel: $XDG_RUNTIME_DIR/Vandu (absolute only), else
// the state folder's Vandu/tray, never a folder other users share.
std::filesystem::path tray_image_folder(const platform::Environment& env);

}  // namespace nuvex::app::shell
