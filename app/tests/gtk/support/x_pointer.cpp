#include "support/x_pointer.hpp"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace nuvex::app::gtk::testing {

void move_pointer(GdkDisplay* display, int x, int y) {
  Display* x11 = GDK_DISPLAY_XDISPLAY(display);
  XTestFakeMotionEvent(x11, -1, x, y, CurrentTime);
  XSync(x11, False);
}

void press_button(GdkDisplay* display, unsigned button, bool down) {
  Display* x11 = GDK_DISPLAY_XDISPLAY(display);
  XTestFakeButtonEvent(x11, button, down ? True : False, CurrentTime);
  XSync(x11, False);
}

}  // namespace nuvex::app::gtk::testing
