#pragma once

#include <gdk/gdk.h>

// The pointer moved and its buttons pressed through the X server (XTest), as a person would; kept
// apart because the X headers' macros clash with the code base's names.
namespace nuvex::app::gtk::testing {

void move_pointer(GdkDisplay* display, int x, int y);
void press_button(GdkDisplay* display, unsigned button, bool down);

// Whether `upper` is stacked above `lower` among the root window's children (the toplevels, as no
// window manager reparents them); false when either is not among them.
bool stacked_above(GdkWindow* upper, GdkWindow* lower);

}  // namespace nuvex::app::gtk::testing
