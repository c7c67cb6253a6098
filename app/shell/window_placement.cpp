/*
 * Works out window positions in physical pixels, and the pulse window's logical size, from a
 * monitor's work area and scale and the window's outer size. The functions keep no state and move
 * no window; the caller applies the result. Sums are made in 64 bits and narrowed by `wrap`, so
 * extreme coordinates wrap instead of overflowing.
 */
#include "app/shell/window_placement.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace nuvex::app::shell {

namespace {

// Truncates toward zero, saturating at the ends of the range; not a number gives 0.
std::int32_t to_i32(double v) {
  // Not a number fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// 32-bit arithmetic that wraps as the platform's does, without overflow being undefined.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

std::optional<double> usable(std::optional<double> given, double cap) {
  if (!given || !std::isfinite(*given) || *given < 1) return std::nullopt;
  return std::min(*given, cap);
}

}  // namespace

host::PhysicalPosition centred_position(const host::Monitor& monitor, host::PhysicalSize outer) {
  const host::PhysicalRect& area = monitor.work_area;
  // An 800 wide window in a 1920 wide area at x 0 gets x 560. One 2000 wide gets -40, so it sticks
  // out equally on both sides.
  return host::PhysicalPosition{
      wrap(std::int64_t{area.x} + (std::int64_t{area.width} - std::int64_t{outer.width}) / 2),
      wrap(std::int64_t{area.y} + (std::int64_t{area.height} - std::int64_t{outer.height}) / 2)};
}

host::PhysicalPosition cascade_position(host::PhysicalPosition base, std::size_t slot, const host::Monitor& monitor,
                                        host::PhysicalSize outer) {
  const std::int64_t step = to_i32(kCascadeStep * monitor.scale);
  const host::PhysicalRect& area = monitor.work_area;
  const std::int64_t right = std::int64_t{area.x} + area.width - outer.width;
  const std::int64_t bottom = std::int64_t{area.y} + area.height - outer.height;
  std::int64_t x = base.x;
  std::int64_t y = base.y;
  // Example: area 1000×800 at 0,0, window 600×500, scale 1, so right is 400 and bottom 300. From
  // base 200,150 slot 4 gives 328,278; the fifth step reaches y 310, past the bottom, and restarts
  // at 32,32.
  for (std::size_t n = 0; n < slot; ++n) {
    x += step;
    y += step;
    if (x > right || y > bottom) {
      x = std::int64_t{area.x} + step;
      y = std::int64_t{area.y} + step;
    }
  }
  return host::PhysicalPosition{wrap(x), wrap(y)};
}

host::PhysicalPosition corner_position(const host::Monitor& monitor, host::PhysicalSize outer, bool raise) {
  std::int32_t margin = to_i32(24 * monitor.scale);
  std::int32_t lift = raise ? to_i32(260 * monitor.scale) : 0;
  const auto& area = monitor.work_area;
  // With a 1920×1040 area at 0,0, scale 1 and a 400×200 window, x is 1920 - 424 = 1496 and y is
  // 1040 - 224 = 816, or 556 when raised.
  std::int64_t x = std::int64_t{area.x} + wrap(std::int64_t{area.width}) - wrap(std::int64_t{outer.width} + margin);
  std::int64_t y =
      std::int64_t{area.y} + wrap(std::int64_t{area.height}) - wrap(std::int64_t{outer.height} + margin + lift);
  return host::PhysicalPosition{wrap(x), wrap(y)};
}

std::optional<host::LogicalSize> pulse_size(host::PhysicalSize outer, double scale, std::optional<double> height,
                                            std::optional<double> width) {
  // Written as a negated test so that a scale that is not a number is turned away too, before the
  // divisions.
  if (!(scale > 0)) return std::nullopt;
  host::LogicalSize current{outer.width / scale, outer.height / scale};
  host::LogicalSize wanted{usable(width, 1000).value_or(current.width), usable(height, 2000).value_or(current.height)};
  // A 400×300 window at scale 2 is 200×150 now: a wanted height of 150.4 gives none, 180 gives
  // 200×180.
  if (std::abs(wanted.width - current.width) < 1 && std::abs(wanted.height - current.height) < 1) return std::nullopt;
  return wanted;
}

}  // namespace nuvex::app::shell
