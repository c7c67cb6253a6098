/*
 * Carries window geometry between a live window and the store. Saving reads the window, puts back
 * the stored geometry while it is maximised or full screen, and writes the entry of its kind;
 * restoring reads that entry and applies the parts asked for. Both take the kind from the window's
 * label and do nothing for an untracked one. Stored places and sizes are in physical pixels.
 */
#include "app/shell/window_state.hpp"

#include "app/shell/log_target.hpp"

#include <algorithm>
#include <array>

#include "app/shell/window_kind.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::shell {

namespace {


constexpr std::array<std::string_view, 9> kPlacedAfterBuild{"addurl",  "batch",   "video",    "model",   "tools",
                                                            "capture", "torrent", "complete", "progress"};

}  // namespace

bool restores_at_creation(std::string_view kind) { return kind == "main" || kind == "details"; }

std::optional<RestoreParts> placed_after_build(std::string_view kind) {
  if (std::ranges::find(kPlacedAfterBuild, kind) == kPlacedAfterBuild.end()) return std::nullopt;
  return RestoreParts{.position = true, .size = kind == "progress", .maximized = false};
}

std::optional<host::SavedWindowState> capture_window_state(const host::AppWindow& window,
                                                           const std::optional<host::SavedWindowState>& previous) {
  auto maximized = window.maximized();
  auto fullscreen = window.fullscreen();
  auto position = window.outer_position();
  auto size = window.inner_size();
  if (!maximized || !fullscreen || !position || !size) return std::nullopt;
  host::SavedWindowState state{position->x, position->y, size->width, size->height, *maximized, *fullscreen};
  // With 800×600 at 100,50 saved before, a window maximised to 1920×1040 is stored as 800×600 at
  // 100,50 with the maximised flag set. Without an earlier entry its present geometry is stored.
  if ((*maximized || *fullscreen) && previous) {
    state.x = previous->x, state.y = previous->y;
    state.width = previous->width, state.height = previous->height;
  }
  // A zero size must not replace a usable entry: `saved_state_entry` rejects such an entry whole,
  // and the place would be lost with it.
  if (state.width == 0 || state.height == 0) return std::nullopt;
  return state;
}

void save_window_state(host::WindowStateStore& store, const host::AppWindow& window) {
  std::string label = window.label();
  std::string_view kind = window_label_kind(label);
  if (!is_tracked_window_kind(kind)) return;
  auto state = capture_window_state(window, store.saved(kind));
  if (!state) return;
  if (auto saved = store.save(kind, *state); !saved) {
    log::warn(kWindowsTarget, "could not save the state of window " + label + ": " + saved.error());
  }
}

void restore_window_state(host::WindowStateStore& store, host::AppWindow& window, RestoreParts parts) {
  std::string label = window.label();
  std::string_view kind = window_label_kind(label);
  if (!is_tracked_window_kind(kind)) return;
  auto state = store.saved(kind);
  if (!state) return;
  if (parts.position) window.move_to(host::PhysicalPosition{state->x, state->y});
  if (parts.size) {
    // The stored size is physical but `resize` takes logical pixels: 1600 at scale 2 becomes 800.
    // A failed query or a scale of zero or less counts as 1, which keeps the division meaningful.
    double scale = window.scale_factor().value_or(1.0);
    if (scale <= 0) scale = 1.0;
    window.resize(host::LogicalSize{state->width / scale, state->height / scale});
  }
  // The call is a toggle, so it is made only when the window is not maximised yet; otherwise it
  // would undo the state.
  if (parts.maximized && state->maximized && !window.maximized().value_or(false)) window.toggle_maximize();
}

}  // namespace nuvex::app::shell
