#pragma once

#include <atomic>

// Two flags the tray and the panel-theme watcher share, single bytes read and written without a
// lock from any thread.
namespace nuvex::app::shell {

// The panel the tray icon sits on is light (then the icon is drawn dark). False at start.
inline std::atomic<bool>& panel_is_light() {
  static std::atomic<bool> light{false};
  return light;
}

// The tray icon currently shows downloads in progress; written only by the tooltip refresh.
inline std::atomic<bool>& tray_shows_activity() {
  static std::atomic<bool> active{false};
  return active;
}

}  // namespace nuvex::app::shell
