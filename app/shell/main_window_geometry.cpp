/*
 * Carries the main window's place from one window to its successor and keeps it on a present
 * screen. Remembering stores it under the mutex; restoring takes that value or the saved entry,
 * measures the frame, has the fit choose a monitor, then moves and resizes. Positions are those of
 * the outer frame but sizes those of the inner area, so the frame offsets are added before fitting
 * and taken off afterwards.
 */
#include "app/shell/main_window_geometry.hpp"

#include <algorithm>
#include <utility>

namespace nuvex::app::shell {

namespace {

// The overlap of [a, a + alen) and [b, b + blen); 0 when below 1.
std::int64_t overlap(std::int64_t a, std::int64_t alen, std::int64_t b, std::int64_t blen) {
  // For [0, 100) and [80, 180) this is 100 - 80 = 20; ranges that only touch give 0.
  std::int64_t span = std::min(a + alen, b + blen) - std::max(a, b);
  return span < 1 ? 0 : span;
}

std::int64_t clamp_edge(std::int64_t edge, std::int64_t area, std::int64_t area_len, std::int64_t len) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. An 800 wide window at 1800 on a 0 to 1920 area lands at 1120.
  return std::clamp(edge, area, std::max(area, area + area_len - len));
}

bool maximised_or_full(const host::AppWindow& window) {
  // A query that fails counts as "no".
  return window.maximized().value_or(false) || window.fullscreen().value_or(false);
}

}  // namespace

std::optional<FittedGeometry> fit_main_window_geometry(const MainWindowGeometry& geometry, std::int32_t dx,
                                                       std::int32_t dy, std::span<const host::Monitor> monitors) {
  // Widened to 64 bits before adding, so extreme coordinates cannot overflow.
  std::int64_t left = std::int64_t{geometry.x} + dx;
  std::int64_t top = std::int64_t{geometry.y} + dy;
  const host::Monitor* best = nullptr;
  std::int64_t best_area = 0;
  for (const auto& monitor : monitors) {
    const auto& work = monitor.work_area;
    std::int64_t area = overlap(left, geometry.width, work.x, work.width) * overlap(top, geometry.height, work.y, work.height);
    // The first monitor is taken even with no overlap, which is why the area is tested again after
    // the loop.
    if (!best || area >= best_area) best = &monitor, best_area = area;
  }
  if (!best || best_area == 0) return std::nullopt;
  const auto& work = best->work_area;
  std::uint32_t width = std::min(geometry.width, work.width);
  std::uint32_t height = std::min(geometry.height, work.height);
  std::int64_t x = clamp_edge(left, work.x, work.width, width) - dx;
  std::int64_t y = clamp_edge(top, work.y, work.height, height) - dy;
  return FittedGeometry{{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, {width, height}};
}

void MainWindowPlace::remember_main_window_geometry(const host::AppWindow& window) {
  if (maximised_or_full(window)) return;
  auto position = window.outer_position();
  auto size = window.inner_size();
  if (!position || !size) return;
  std::lock_guard lock(mutex_);
  remembered_ = MainWindowGeometry{position->x, position->y, size->width, size->height};
}

std::optional<MainWindowGeometry> MainWindowPlace::remembered() const {
  std::lock_guard lock(mutex_);
  return remembered_;
}

void MainWindowPlace::restore_main_window_geometry(host::AppWindow& window) {
  if (maximised_or_full(window)) return;
  std::optional<MainWindowGeometry> geometry;
  {
    std::lock_guard lock(mutex_);
    // Taken under the lock and used up even if the fit below fails; the window calls then run
    // without the lock.
    geometry = std::exchange(remembered_, std::nullopt);
  }
  if (!geometry && saved_) {
    auto saved = saved_->saved("main");
    if (!saved || saved->maximized) return;
    geometry = MainWindowGeometry{saved->x, saved->y, saved->width, saved->height};
  }
  if (!geometry) return;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  auto inner = window.inner_position();
  auto outer = window.outer_position();
  // Without both positions the offsets stay 0 and the frame is ignored.
  if (inner && outer) dx = inner->x - outer->x, dy = inner->y - outer->y;
  auto monitors = monitors_ ? monitors_() : std::vector<host::Monitor>{};
  auto fitted = fit_main_window_geometry(*geometry, dx, dy, monitors);
  if (!fitted) return;
  window.move_to(fitted->position);
  double scale = window.scale_factor().value_or(1.0);
  if (scale <= 0) scale = 1.0;
  // The fitted size is physical but a logical one is passed: 1600 pixels at scale 2.0 become 800.
  window.resize(host::LogicalSize{fitted->size.width / scale, fitted->size.height / scale});
}

}  // namespace nuvex::app::shell
