#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "app/host/app_window.hpp"
#include "app/host/window_state_store.hpp"

// The main window's place and size across its release and re-creation: remembered in memory just
// before the hidden window is destroyed, given to the next main window (once), else taken from the
// saved window state; always fitted to a screen that is there.
namespace nuvex::app::shell {

// A main window's geometry: outer position and inner size, physical pixels.
using MainWindowGeometry = host::PhysicalRect;

// Where a geometry lands: the outer position to move to and the inner size to set (physical).
struct FittedGeometry {
  host::PhysicalPosition position;
  host::PhysicalSize size;
  bool operator==(const FittedGeometry&) const = default;
};

// Fits `geometry` (frame offsets `dx`, `dy`: inner minus outer position) to the monitor whose work
// area overlaps its inner rectangle most (a later monitor wins a tie): shrunk to the work area and
// moved into it. None when no monitor overlaps it at all.
std::optional<FittedGeometry> fit_main_window_geometry(const MainWindowGeometry& geometry, std::int32_t dx,
                                                       std::int32_t dy, std::span<const host::Monitor> monitors);

class MainWindowPlace {
 public:
  // `saved`: the window-state store ("main"); `monitors`: every monitor there is now.
  MainWindowPlace(host::WindowStateStore* saved, std::function<std::vector<host::Monitor>()> monitors)
      : saved_(saved), monitors_(std::move(monitors)) {}

  // Keeps the window's place and size in memory, replacing what was there; nothing when it is
  // maximised or full screen, or when asking fails.
  void remember_main_window_geometry(const host::AppWindow& window);
  // Gives the window the remembered geometry (taking it) or else the saved "main" entry, fitted to
  // a present screen; nothing for a maximised or full-screen window (the remembered one stays).
  void restore_main_window_geometry(host::AppWindow& window);

  std::optional<MainWindowGeometry> remembered() const;

 private:
  host::WindowStateStore* saved_;
  std::function<std::vector<host::Monitor>()> monitors_;
  mutable std::mutex mutex_;  // "remembered main window geometry lock"
  std::optional<MainWindowGeometry> remembered_;
};

}  // namespace nuvex::app::shell
