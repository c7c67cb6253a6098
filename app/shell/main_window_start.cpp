#include "app/shell/main_window_start.hpp"

#include "nuvex-base/concurrency/sleep.hpp"

namespace nuvex::app::shell {

MainWindowStart main_window_start(bool start_hidden, const core::settings::General& general) {
  if (!general.hide_tray_icon && (start_hidden || general.start_minimized)) return MainWindowStart::KeepHidden;
  return MainWindowStart::CheckShown;
}

void check_main_window_shown(const std::shared_ptr<host::AppWindow>& window, const concurrency::Clock& clock,
                             concurrency::Clock::duration delay) {
  concurrency::sleep_for(clock, delay, {});
  auto visible = window->visible();
  if (!visible || *visible) return;
  window->show_without_focus();
}

}  // namespace nuvex::app::shell
