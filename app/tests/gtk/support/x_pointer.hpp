#pragma once

#include <gdk/gdk.h>

// The pointer moved and its buttons pressed through the X server (XTest), as a person would; kept
// apart because the X headers' macros clash with the code base's names.
namespace nuvex::app::gtk::testing {

void move_pointer(GdkDisplay* display, int x, int y);
void press_button(GdkDisplay* display, unsigned button, bool down);

}  // namespace nuvex::app::gtk::testing
