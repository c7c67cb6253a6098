/*
 * Offers one file to other programs as a copy-only GTK drag that starts from a web view.
 * drag_out_file checks for a shown window and a held button, turns the path into a URI, begins the
 * drag and ties a heap-allocated DragOffer to two signal handlers on the view. on_data_get serves
 * the URI when a drop target asks for it, and on_end disconnects both handlers and frees the
 * offer. Both compare the drag context first, because the same widget also emits these signals for
 * drags that are not ours.
 */
#include "app/gtk/file_drag.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <string>

#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::gtk {

namespace {

constexpr std::string_view kTarget = "VANDU::windows";
constexpr int kPicture = 64;

// What one drag offers; lives until its end.
struct DragOffer {
  // Both pointers own a reference from the moment the drag has begun until on_end; before that
  // they are plain, so the failure path only deletes the struct.
  GtkWidget* widget = nullptr;
  GdkDragContext* context = nullptr;
  std::string uri_list;  // "URI\r\n"
  gulong data_get = 0;
  gulong end = 0;
};

// Cairo joins each arc to the one before with a straight line, which gives the sides. For the 64
// square with r = 12 the first arc is centred at (52, 12) and runs from (52, 0) to (64, 12).
void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void on_data_get(GtkWidget*, GdkDragContext* context, GtkSelectionData* data, guint, guint, gpointer user) {
  auto* offer = static_cast<DragOffer*>(user);
  if (context != offer->context) return;  // the view's own drag
  // The 8 is the bits per unit; the size leaves out the string's closing NUL.
  gtk_selection_data_set(data, gdk_atom_intern_static_string("text/uri-list"), 8,
                         reinterpret_cast<const guchar*>(offer->uri_list.data()), static_cast<gint>(offer->uri_list.size()));
  // The view's class handler would run after this one and could replace the data just set.
  g_signal_stop_emission_by_name(offer->widget, "drag-data-get");
}

void on_end(GtkWidget* widget, GdkDragContext* context, gpointer user) {
  auto* offer = static_cast<DragOffer*>(user);
  if (context != offer->context) return;
  // Both handlers carry the offer as user data, so they must be gone before it is deleted, or the
  // view's next drag would reach freed memory.
  g_signal_handler_disconnect(widget, offer->data_get);
  g_signal_handler_disconnect(widget, offer->end);
  g_object_unref(offer->context);
  g_object_unref(offer->widget);
  delete offer;
}

}  // namespace

GdkPixbuf* new_drag_picture() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPicture, kPicture);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0.11, 0.12, 0.15, 0.96);
  rounded_rectangle(cr, 0, 0, kPicture, kPicture, 12);
  cairo_fill(cr);
  // The box: an outlined front, its lid's two slopes and the fold down its middle.
  cairo_set_source_rgba(cr, 0.90, 0.93, 0.97, 1.0);
  cairo_set_line_width(cr, 3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, 32, 14);
  cairo_line_to(cr, 50, 22);
  cairo_line_to(cr, 50, 42);
  cairo_line_to(cr, 32, 50);
  cairo_line_to(cr, 14, 42);
  cairo_line_to(cr, 14, 22);
  cairo_close_path(cr);
  cairo_move_to(cr, 14, 22);
  cairo_line_to(cr, 32, 30);
  cairo_line_to(cr, 50, 22);
  cairo_move_to(cr, 32, 30);
  cairo_line_to(cr, 32, 50);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // The pixbuf gets its own copy of the pixels, so the surface can go; the caller owns the result,
  // which may be null.
  GdkPixbuf* picture = gdk_pixbuf_get_from_surface(surface, 0, 0, kPicture, kPicture);
  cairo_surface_destroy(surface);
  return picture;
}

void drag_out_file(WebKitWebView* view, const std::filesystem::path& file) {
  GtkWidget* widget = GTK_WIDGET(view);
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!window || !pointer) {
    log::warn(kTarget, "file drag failed: the window is not shown");
    return;
  }
  GdkModifierType state{};
  gdk_device_get_state(pointer, window, nullptr, &state);
  // With both buttons held the first one wins; GTK is told which button's release ends the drag.
  int button = (state & GDK_BUTTON1_MASK) ? 1 : (state & GDK_BUTTON3_MASK) ? 3 : 0;
  if (button == 0) {
    log::debug(kTarget, "file drag: the mouse button is up, nothing to drag");
    return;
  }
  GError* error = nullptr;
  // Fails for a relative path, which has no file URI.
  char* uri = g_filename_to_uri(file.c_str(), nullptr, &error);
  if (!uri) {
    log::warn(kTarget, std::string("file drag failed: ") + (error ? error->message : "no URI for the file"));
    if (error) g_error_free(error);
    return;
  }
  auto* offer = new DragOffer{widget, nullptr, std::string(uri) + "\r\n", 0, 0};
  g_free(uri);
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(targets, gdk_atom_intern_static_string("text/uri-list"), 0, 0);
  // There is no event to pass, and with -1, -1 GTK starts from the current pointer position.
  GdkDragContext* context =
      gtk_drag_begin_with_coordinates(widget, targets, GDK_ACTION_COPY, button, nullptr, -1, -1);
  gtk_target_list_unref(targets);
  if (!context) {
    log::warn(kTarget, "file drag failed: the drag did not begin");
    delete offer;
    return;
  }
  // Our own reference also keeps the context's address from being reused while the handlers
  // compare against it.
  offer->context = GDK_DRAG_CONTEXT(g_object_ref(context));
  g_object_ref(widget);
  offer->data_get = g_signal_connect(widget, "drag-data-get", G_CALLBACK(on_data_get), offer);
  offer->end = g_signal_connect(widget, "drag-end", G_CALLBACK(on_end), offer);
  if (GdkPixbuf* picture = new_drag_picture()) {
    gtk_drag_set_icon_pixbuf(context, picture, kPicture / 2, kPicture / 2);
    g_object_unref(picture);
  }
  log::debug(kTarget, "file drag begun", {{"file", file.string()}});
}

}  // namespace nuvex::app::gtk
