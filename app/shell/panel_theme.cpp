#include "app/shell/panel_theme.hpp"

#include <string>

#include "app/shell/tray_flags.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::shell {
namespace {

const char* name_of(bool light) { return light ? "light" : "dark"; }

}  // namespace

void note_first_panel_theme(bool light) {
  panel_is_light() = light;
  log::info(kPanelThemeTarget, std::string("taskbar: ") + name_of(light));
}

bool note_panel_theme(bool light) {
  if (panel_is_light().exchange(light) == light) return false;
  log::info(kPanelThemeTarget, std::string("taskbar: now ") + name_of(light));
  return true;
}

}  // namespace nuvex::app::shell
