/*
 * Lays eight transparent event boxes over a widget and turns a press on one of them into a resize
 * drag of the window. with_resize_edges builds the boxes from a constant table and leaves each
 * one's edge and cursor on it as object data, which the signal handlers read back. The list of
 * boxes hangs on the overlay, where the handlers for window state and stacking find it. Stacking
 * order matters throughout: the table, the list and the raising all have to agree on it.
 */
#include "app/gtk/resize_edges.hpp"

#include <array>

namespace nuvex::app::gtk {

namespace {

struct Grip {
  GdkWindowEdge edge;
  const char* cursor;  // a CSS cursor name
  GtkAlign x;
  GtkAlign y;
};

// In stacking order, bottom first: the corners lie over the ends of the edges.
constexpr std::array<Grip, 8> kGrips{{
    {GDK_WINDOW_EDGE_NORTH, "n-resize", GTK_ALIGN_FILL, GTK_ALIGN_START},
    {GDK_WINDOW_EDGE_SOUTH, "s-resize", GTK_ALIGN_FILL, GTK_ALIGN_END},
    {GDK_WINDOW_EDGE_WEST, "w-resize", GTK_ALIGN_START, GTK_ALIGN_FILL},
    {GDK_WINDOW_EDGE_EAST, "e-resize", GTK_ALIGN_END, GTK_ALIGN_FILL},
    {GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize", GTK_ALIGN_START, GTK_ALIGN_START},
    {GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize", GTK_ALIGN_END, GTK_ALIGN_START},
    {GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize", GTK_ALIGN_START, GTK_ALIGN_END},
    {GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize", GTK_ALIGN_END, GTK_ALIGN_END},
}};

// Object data keys: the edge and the cursor are set on each grip, the list of grips on the
// overlay.
constexpr const char* kEdgeKey = "vandu-resize-edge";
constexpr const char* kCursorKey = "vandu-resize-cursor";
constexpr const char* kGripsKey = "vandu-resize-grips";

bool is_corner(GdkWindowEdge edge) {
  return edge == GDK_WINDOW_EDGE_NORTH_WEST || edge == GDK_WINDOW_EDGE_NORTH_EAST ||
         edge == GDK_WINDOW_EDGE_SOUTH_WEST || edge == GDK_WINDOW_EDGE_SOUTH_EAST;
}

// Runs on the grip's "realize", because the cursor is set on a GdkWindow and the grip has none
// before that.
void set_grip_cursor(GtkWidget* grip, gpointer) {
  GdkWindow* gdk = gtk_widget_get_window(grip);
  if (!gdk) return;
  const char* name = static_cast<const char*>(g_object_get_data(G_OBJECT(grip), kCursorKey));
  GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(grip), name);
  // A cursor theme may lack the named cursor, which gives null; the stock four-way arrow then
  // stands in.
  if (!cursor) cursor = gdk_cursor_new_for_display(gtk_widget_get_display(grip), GDK_FLEUR);
  gdk_window_set_cursor(gdk, cursor);
  // The window holds its own reference to the cursor, so the one made here is dropped.
  if (cursor) g_object_unref(cursor);
}

gboolean begin_resize_from_grip(GtkWidget* grip, GdkEventButton* event, gpointer window) {
  // A double click also arrives as a GDK_2BUTTON_PRESS event; only the plain press of the primary
  // button starts a drag.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  auto edge = static_cast<GdkWindowEdge>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(grip), kEdgeKey)));
  // The drag needs the root coordinates and the time of the press itself, since the window manager
  // carries on from that pointer position.
  gtk_window_begin_resize_drag(GTK_WINDOW(window), edge, static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

// Maximised or full screen, the window has no edge to drag: the grips go and the page gets the
// whole surface.
gboolean follow_window_state(GtkWidget*, GdkEventWindowState* event, gpointer overlay) {
  // new_window_state is the whole state after the change, not the difference: going from full
  // screen back to maximised still counts as filled, and the grips stay hidden.
  const bool filled = (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  auto* grips = static_cast<GList*>(g_object_get_data(G_OBJECT(overlay), kGripsKey));
  for (GList* item = grips; item; item = item->next) gtk_widget_set_visible(GTK_WIDGET(item->data), !filled);
  return FALSE;
}

// A view with a window of its own, realized after the grips, is stacked above them: they are
// raised over it once it is there.
void raise_grips(GtkWidget*, gpointer overlay) {
  GdkWindow* base = gtk_widget_get_window(GTK_WIDGET(overlay));
  auto* grips = static_cast<GList*>(g_object_get_data(G_OBJECT(overlay), kGripsKey));
  // Walking from the tail raises the grips in table order, so the corners come last and end up
  // above the edges.
  for (GList* item = g_list_last(grips); item; item = item->prev) {  // the list is newest first
    GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(item->data));
    // Each window from the grip's own up to the overlay's child is raised, because the one that
    // competes with the view is the ancestor directly under `base`. A grip not yet realized has no
    // window and is passed over.
    for (GdkWindow* w = own; w && w != base; w = gdk_window_get_parent(w)) gdk_window_raise(w);
  }
}

}  // namespace

GtkWidget* with_resize_edges(GtkWindow* window, GtkWidget* content) {
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), content);
  GList* grips = nullptr;
  for (const Grip& g : kGrips) {
    GtkWidget* grip = gtk_event_box_new();
    // Its own window, so that the cursor is the grip's and the view beneath never sees the press.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(grip), TRUE);
    gtk_widget_set_app_paintable(grip, TRUE);  // draws nothing: the page shows through
    gtk_widget_add_events(grip, GDK_BUTTON_PRESS_MASK);
    // With a border of 5, the north grip asks for -1 × 5, the west grip for 5 × -1 and a corner
    // for 10 × 10; -1 leaves that length to the FILL alignment.
    const int along = is_corner(g.edge) ? 2 * kResizeBorder : -1;
    const bool horizontal = g.edge == GDK_WINDOW_EDGE_NORTH || g.edge == GDK_WINDOW_EDGE_SOUTH;
    const bool vertical = g.edge == GDK_WINDOW_EDGE_WEST || g.edge == GDK_WINDOW_EDGE_EAST;
    gtk_widget_set_size_request(grip, horizontal ? -1 : (vertical ? kResizeBorder : along),
                                vertical ? -1 : (horizontal ? kResizeBorder : along));
    gtk_widget_set_halign(grip, g.x);
    gtk_widget_set_valign(grip, g.y);
    // GDK_WINDOW_EDGE_NORTH_WEST is 0 and so is stored as null, which reads back as 0, the same
    // edge.
    g_object_set_data(G_OBJECT(grip), kEdgeKey, GINT_TO_POINTER(static_cast<int>(g.edge)));
    // The name is a string literal from the table, so the pointer stays valid and needs no copy or
    // destroy function.
    g_object_set_data(G_OBJECT(grip), kCursorKey, const_cast<char*>(g.cursor));
    g_signal_connect(grip, "realize", G_CALLBACK(set_grip_cursor), nullptr);
    g_signal_connect(grip, "button-press-event", G_CALLBACK(begin_resize_from_grip), window);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), grip);
    gtk_widget_show(grip);
    grips = g_list_prepend(grips, grip);
  }
  // The overlay owns the list's nodes only; the grips belong to it as child widgets, so
  // g_list_free must not touch them.
  g_object_set_data_full(G_OBJECT(overlay), kGripsKey, grips, reinterpret_cast<GDestroyNotify>(g_list_free));
  // Tied to the overlay's life: the handlers are disconnected when it goes, and never get a dead
  // pointer.
  g_signal_connect_object(window, "window-state-event", G_CALLBACK(follow_window_state), overlay, static_cast<GConnectFlags>(0));
  // Connected after the default handler, which is what creates or shows the content's windows;
  // raising earlier would leave them on top.
  g_signal_connect_object(content, "map", G_CALLBACK(raise_grips), overlay, G_CONNECT_AFTER);
  g_signal_connect_object(content, "realize", G_CALLBACK(raise_grips), overlay, G_CONNECT_AFTER);
  gtk_widget_show(overlay);
  return overlay;
}

}  // namespace nuvex::app::gtk
