#pragma once

#include <chrono>
#include <memory>

#include "app/host/app_window.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-core/settings/general.hpp"

namespace nuvex::app::shell {

// How long after setup the main window is shown when its page has not shown it.
inline constexpr std::chrono::milliseconds kShowCheckDelay{1500};

enum class MainWindowStart {
  KeepHidden,  // a hidden start with the tray icon there: the window waits for the user
  CheckShown,  // the page shows it; a check shows it later if it did not
};

// A hidden start (the launch flag or `startMinimized`) keeps the main window hidden, unless the
// tray icon is hidden too: then nothing could bring it up, so it is shown after all.
MainWindowStart main_window_start(bool start_hidden, const core::settings::General& general);

// Waits `delay` on `clock`, then shows the window (without focus) when it is there and still not
// visible.
void check_main_window_shown(const std::shared_ptr<host::AppWindow>& window, const concurrency::Clock& clock,
                             concurrency::Clock::duration delay = kShowCheckDelay);

}  // namespace nuvex::app::shell
