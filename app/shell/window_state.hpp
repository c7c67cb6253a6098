#pragma once

#include <optional>
#include <string_view>

#include "app/host/app_window.hpp"
#include "app/host/window_state_store.hpp"
#include "app/shell/window_kinds.hpp"

// Which windows keep their place and size across restarts, and how it is taken from and given
// back to a window. Windows are keyed by their kind (`window_label_kind`), so every window of a
// kind reopens where the last one of that kind was left.
namespace nuvex::app::shell {

// The kinds whose saved place and size are given back as they are built: "main" and "details".
// The other tracked kinds are placed by the window manager after their build.
bool restores_at_creation(std::string_view kind);

// What to give back of a saved state.
struct RestoreParts {
  bool position = true;
  bool size = true;
  bool maximized = true;
};

// The window's state now; none when a query fails (the window is gone). A maximised or
// full-screen window keeps the place and size saved before (`previous`), so that leaving that
// state later finds the ordinary geometry.
std::optional<host::SavedWindowState> capture_window_state(const host::AppWindow& window,
                                                           const std::optional<host::SavedWindowState>& previous);

// Saves the window's state under its kind when the kind is tracked; a failure is logged.
void save_window_state(host::WindowStateStore& store, const host::AppWindow& window);

// Gives the window the parts of the saved state of its kind; nothing when there is none.
void restore_window_state(host::WindowStateStore& store, host::AppWindow& window, RestoreParts parts);

// The parts given back after the build to a window of `kind` by the window manager: the position
// ("progress": position and size); none for the kinds it does not place this way.
std::optional<RestoreParts> placed_after_build(std::string_view kind);

}  // namespace nuvex::app::shell
