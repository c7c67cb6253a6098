/*
 * Converts each GDK monitor's logical work area and scale factor into one host::Monitor, and
 * collects the records inside a main-thread call whose missing result becomes an empty list.
 */
#include "app/gtk/monitors.hpp"

#include <algorithm>

namespace nuvex::app::gtk {

namespace {

// Clamped before the cast, because a negative size would wrap to a huge unsigned number. A width
// of 1920 at scale 2 gives 3840; -5 gives 0.
std::uint32_t physical(int logical, int scale) { return static_cast<std::uint32_t>(std::max(0, logical) * scale); }

}  // namespace

host::Monitor monitor_record(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  return host::Monitor{{area.x * scale, area.y * scale, physical(area.width, scale), physical(area.height, scale)},
                       static_cast<double>(scale)};
}

std::vector<host::Monitor> list_monitors(host::MainThread& main) {
  auto listed = host::call_on_main(main, [] {
    std::vector<host::Monitor> monitors;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return monitors;
    int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
      if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) monitors.push_back(monitor_record(monitor));
    }
    return monitors;
  });
  return listed.value_or(std::vector<host::Monitor>{});
}

}  // namespace nuvex::app::gtk
