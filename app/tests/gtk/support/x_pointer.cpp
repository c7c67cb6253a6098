/*
 * Sends pointer events through XTest and reads the stacking order from the X server; each function
 * syncs, so the server has handled the requests sent before.
 */
#include "support/x_pointer.hpp"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace nuvex::app::gtk::testing {

void move_pointer(GdkDisplay* display, int x, int y) {
  Display* x11 = GDK_DISPLAY_XDISPLAY(display);
  // Screen -1 means the one the pointer is on; x and y count from the root window's corner.
  XTestFakeMotionEvent(x11, -1, x, y, CurrentTime);
  XSync(x11, False);
}

void press_button(GdkDisplay* display, unsigned button, bool down) {
  Display* x11 = GDK_DISPLAY_XDISPLAY(display);
  XTestFakeButtonEvent(x11, button, down ? True : False, CurrentTime);
  XSync(x11, False);
}

bool stacked_above(GdkWindow* upper, GdkWindow* lower) {
  Display* x11 = GDK_WINDOW_XDISPLAY(upper);
  XSync(x11, False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x11, DefaultRootWindow(x11), &root, &parent, &children, &count)) return false;
  // Bottom to top.
  int upper_at = -1;
  int lower_at = -1;
  for (unsigned n = 0; n < count; ++n) {
    if (children[n] == GDK_WINDOW_XID(upper)) upper_at = static_cast<int>(n);
    if (children[n] == GDK_WINDOW_XID(lower)) lower_at = static_cast<int>(n);
  }
  if (children) XFree(children);
  // With the children {lower, other, upper} the positions are 0 and 2, so this is true; a window
  // not found stays at -1.
  return upper_at >= 0 && lower_at >= 0 && upper_at > lower_at;
}

}  // namespace nuvex::app::gtk::testing
