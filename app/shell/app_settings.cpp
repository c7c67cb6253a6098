/*
 * Brings the log-on entry, the main window's look and the tray in line with the settings, and
 * picks the folder for the tray's images. Each target is optional: one that is not set is passed
 * over.
 */
#include "app/shell/app_settings.hpp"

#include "app/shell/log_target.hpp"
#include "app/shell/tray.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/folders.hpp"

namespace nuvex::app::shell {

void apply_app_settings(const AppSettingsTargets& targets, const core::settings::Settings& settings) {
  const bool wanted = settings.general.launch_at_startup;
  // Without a way to ask, the entry counts as off, so only a wish to turn it on leads to a switch.
  const bool enabled = targets.autostart_enabled ? targets.autostart_enabled() : false;
  // Catches only turning on; a development build with the entry on and the setting off goes to the
  // branch below.
  if (enabled != wanted && wanted && targets.development_build) {
    log::info(kLogTarget, "launch at log-on not written: this program runs from its build folder (the Settings switch "
                          "writes the entry on request)");
  } else if (enabled != wanted && targets.set_autostart) {
    if (auto switched = targets.set_autostart(wanted); !switched) {
      log::warn(kLogTarget, "launch at log-on not changed", {{"error", switched.error()}});
    }
  }
  if (targets.apply_window_material && targets.windows && targets.windows->window("main")) {
    targets.apply_window_material(settings.appearance.window_material, settings.appearance.theme);
  }
  if (auto tray = targets.tray ? targets.tray() : nullptr) {
    tray->sync_limiter_check();
    tray->set_hidden(settings.general.hide_tray_icon);
  }
}

std::filesystem::path tray_image_folder(const platform::Environment& env) {
  // A relative value is treated as unset, since it would depend on the working directory.
  if (auto runtime = env.get("XDG_RUNTIME_DIR"); runtime && std::filesystem::path(*runtime).is_absolute()) {
    return std::filesystem::path(*runtime) / "Vandu";
  }
  return platform::state_home(env) / "Vandu" / "tray";
}

}  // namespace nuvex::app::shell
