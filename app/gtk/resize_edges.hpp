#pragma once

#include <gtk/gtk.h>

// The resize border of an undecorated window: thin grips along its edges and corners, above its
// content, that start the window manager's resize from that edge (X11 and Wayland alike) and show
// the matching cursor. They are hidden while the window is maximised or full screen.
namespace nuvex::app::gtk {

// How wide the border is, in logical pixels; a corner grip is twice that along each edge.
inline constexpr int kResizeBorder = 5;

// Wraps `content` (a widget not yet in a container) with the grips of `window`; add the result to
// the window in its place.
GtkWidget* with_resize_edges(GtkWindow* window, GtkWidget* content);

}  // namespace nuvex::app::gtk
