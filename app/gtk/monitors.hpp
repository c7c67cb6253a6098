#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "app/host/app_window.hpp"
#include "app/host/main_thread.hpp"

// The monitors of the display in physical pixels: GDK's logical work area times the monitor's
// whole scale factor.
namespace nuvex::app::gtk {

host::Monitor monitor_record(GdkMonitor* monitor);

// Every monitor of the default display, in GDK's order (asked on the main thread); empty without
// a display or when the loop has ended.
std::vector<host::Monitor> list_monitors(host::MainThread& main);

}  // namespace nuvex::app::gtk
