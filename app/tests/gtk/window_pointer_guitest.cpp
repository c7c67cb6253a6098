#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/resize_edges.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/page_events.hpp"
#include "app/host/queued_dialogs.hpp"
#include "app/host/recording_opener.hpp"
#include "app/shell/managed_state.hpp"
#include "app/shell/shell_app.hpp"
#include "app/shell/window_manager.hpp"
#include "support/main_loop.hpp"
#include "support/page_script.hpp"
#include "support/x_pointer.hpp"
#include "testing/fixtures/temp_dir.hpp"
// Last: X11's headers define names such as Status and Bool as macros.
#include <gdk/gdkx.h>

// Moving and resizing the undecorated main window with the mouse, as a person does through a
// window manager (Debian's openbox on the test's X server), the pointer driven through XTest. The
// tests' minimal page stands in for the pages' drag regions: a primary press anywhere on it asks
// the host to move the window, as a press on a drag region does.
namespace nuvex::app::gtk {
namespace {

using testing::move_pointer;
using testing::press_button;
using testing::spin_until;

constexpr const char* kOpenbox = "/usr/bin/openbox";

class PointerOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kOpenbox)) GTEST_SKIP() << "needs openbox (scripts/packages.txt)";
    gtk_init(nullptr, nullptr);
    display_ = gdk_display_get_default();
    const char* argv[] = {kOpenbox, "--sm-disable", nullptr};
    GError* error = nullptr;
    openbox_ = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDERR_SILENCE, &error);
    ASSERT_NE(openbox_, nullptr) << (error ? error->message : "");
    GdkScreen* screen = gdk_screen_get_default();
    ASSERT_TRUE(ticking([&] {
      return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_MOVERESIZE"));
    })) << "openbox did not start";

    auto bundle = PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_ = std::make_unique<WebContext>(data_.path(), std::move(*bundle));
    main_ = WebWindow::create(host_, *context_, main_window_shape(), opener_, [](const std::string&) { return true; },
                              PageBridge{app_, &events_});
    host_.add_window(main_);
    widget_ = GTK_WIDGET(main_->gtk_window());
    gtk_widget_show(widget_);
    ASSERT_TRUE(ticking([&] { return gtk_widget_get_mapped(widget_) && !webkit_web_view_is_loading(main_->view()); }));
    ASSERT_EQ(testing::evaluate_loaded(main_->view(), kPageHandlers), "ready");
    g_signal_connect(main_->view(), "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer presses) {
                       ++*static_cast<int*>(presses);
                       return FALSE;
                     }), &host_presses_);
    // Taken by the window manager (put into its frame): before that, nothing moves or resizes it.
    ASSERT_TRUE(ticking([&] { return managed(); })) << "openbox did not take the window";
    // Placed by the window manager: the place it gave stays until the window is moved.
    ASSERT_TRUE(ticking([&] { return origin() != std::pair{0, 0} || settled_++ > 10; }));
  }

  void TearDown() override {
    if (display_) press_button(display_, 1, false);
    if (main_) main_->destroy();
    spin_until([&] { return host_.window_labels().empty(); }, std::chrono::seconds(10));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (openbox_) {
      g_subprocess_force_exit(openbox_);
      g_subprocess_wait(openbox_, nullptr, nullptr);
      g_object_unref(openbox_);
    }
  }

  // spin_until with a 20 ms tick, for conditions that change without an event of this loop (the
  // page's state, the X server's), bounded at 20 s.
  static bool ticking(const std::function<bool()>& done) {
    guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    const bool held = spin_until(done, std::chrono::seconds(20));
    g_source_remove(tick);
    return held;
  }

  // Whether the window manager has let the pointer go after a move or resize: it holds the
  // pointer for the drag until it has handled the release, and a press before that goes to it,
  // not to the window. A grab of our own succeeds only once nobody else holds one.
  bool pointer_free() const {
    GdkSeat* seat = gdk_display_get_default_seat(display_);
    const GdkGrabStatus status = gdk_seat_grab(seat, gtk_widget_get_window(widget_), GDK_SEAT_CAPABILITY_POINTER,
                                               FALSE, nullptr, nullptr, nullptr, nullptr);
    if (status != GDK_GRAB_SUCCESS) return false;
    gdk_seat_ungrab(seat);
    return true;
  }

  // Whether the window manager has put the window into a frame of its own.
  bool managed() const {
    GdkWindow* gdk = gtk_widget_get_window(widget_);
    if (!gdk) return false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    return parent != root;
  }

  // The client area's top-left in root coordinates.
  std::pair<int, int> origin() const {
    int x = 0;
    int y = 0;
    if (GdkWindow* gdk = gtk_widget_get_window(widget_)) gdk_window_get_origin(gdk, &x, &y);
    return {x, y};
  }
  std::pair<int, int> size() const {
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(widget_), &width, &height);
    return {width, height};
  }
  std::string page(const std::string& expression) { return testing::evaluate(main_->view(), expression); }
  void pointer_at(int x, int y) {
    auto [ox, oy] = origin();
    move_pointer(display_, ox + x, oy + y);
  }

  // A primary press anywhere asks for a move, as on a drag region; each answered request counts.
  // The last pointer motion the page saw is kept in client coordinates.
  static constexpr const char* kPageHandlers =
      "window.asked = 0; window.presses = 0; window.seen = '';"
      "document.addEventListener('mousedown', (e) => {"
      "  window.presses++;"
      "  if (e.button === 0 && e.detail < 2) invoke('plugin:window|start_dragging').then(() => window.asked++); });"
      "document.addEventListener('mousemove', (e) => { window.seen = e.clientX + ',' + e.clientY; });"
      "'ready'";

  nuvex::testing::fixtures::TempDir data_ = nuvex::testing::fixtures::TempDir::create("pointer").value();
  GdkDisplay* display_ = nullptr;
  GSubprocess* openbox_ = nullptr;
  GtkHost host_{"org.vandu.VanduTest"};
  host::RecordingOpener opener_;
  host::QueuedDialogs dialogs_;
  host::PageEvents events_{host_};
  shell::ManagedState managed_;
  std::unique_ptr<WebContext> context_;
  shell::WindowManager manager_{shell::WindowManagerOptions{.host = &host_, .pages = &events_}};
  std::shared_ptr<shell::ShellApp> app_ =
      std::make_shared<shell::ShellApp>(shell::ShellServices{&managed_, &opener_, &manager_, &dialogs_, [] {}});
  std::shared_ptr<WebWindow> main_;
  GtkWidget* widget_ = nullptr;
  int settled_ = 0;
  int host_presses_ = 0;  // the presses the view got from GTK

  // Moves the pointer to (x, y), a small step toward it each 20 ms until `begun` (the window
  // manager's move or resize starts once it has handled the request, at a moment the test cannot
  // see, and then follows the next motion), then holds it there until `done`. One step a tick, as
  // a hand moves: a step in every turn of the loop would keep the loop busy with its own motion
  // events, and GTK hands a held motion on only when the loop has time for its frame.
  bool drag_to(int x, int y, const std::function<bool()>& begun, const std::function<bool()>& done) {
    struct Steps {
      GdkDisplay* display;
      int x;
      int y;
      int round = 0;
    } steps{display_, x, y};
    const guint mover = g_timeout_add(20, [](gpointer data) -> gboolean {
      auto* s = static_cast<Steps*>(data);
      const int back = 10 - (s->round++ % 10);
      move_pointer(s->display, s->x - back, s->y - back);
      return G_SOURCE_CONTINUE;
    }, &steps);
    const bool started = spin_until(begun, std::chrono::seconds(20));
    g_source_remove(mover);
    if (!started) return false;
    move_pointer(display_, x, y);
    return ticking(done);
  }
};

// A press and release in place is a click: the window stays, and the pointer moving afterwards
// reaches the page (a move begun after the release would have the window manager hold the
// pointer, the window following it until the next click).
TEST_F(PointerOnWindows, AClickOnADragAreaLeavesTheWindowWhereItIs) {
  const auto before = origin();
  pointer_at(600, 300);
  press_button(display_, 1, true);
  // Released as soon as the program has the press, before the page's request can come back.
  ASSERT_TRUE(ticking([&] { return host_presses_ == 1; }));
  press_button(display_, 1, false);
  ASSERT_TRUE(ticking([&] { return page("String(window.asked)") == "1"; }))
      << "the page asked for a move; presses seen: " << page("String(window.presses)");
  pointer_at(750, 400);
  EXPECT_TRUE(ticking([&] { return page("window.seen") == "750,400"; }))
      << "the pointer is the page's, not held by a move; the page saw " << page("window.seen");
  EXPECT_EQ(origin(), before);
}

// A press followed by motion moves the window with the pointer, from the press's place.
TEST_F(PointerOnWindows, APressThenMotionOnADragAreaMovesTheWindow) {
  const auto [x0, y0] = origin();
  move_pointer(display_, x0 + 600, y0 + 300);
  press_button(display_, 1, true);
  move_pointer(display_, x0 + 620, y0 + 320);  // past the drag threshold
  ASSERT_TRUE(ticking([&] { return page("String(window.asked)") == "1"; }));
  EXPECT_TRUE(drag_to(x0 + 720, y0 + 380, [&] { return origin() != std::pair{x0, y0}; },
                      [&] { return origin() == std::pair{x0 + 120, y0 + 80}; }))
      << "at " << origin().first << "," << origin().second << " from " << x0 << "," << y0;
  press_button(display_, 1, false);
}

// The undecorated main window has a resize border: a press on an edge or a corner and motion
// resize it from that side (the left and top ones move its origin with the pointer), and each grip
// shows a resize cursor. Maximised, it has none.
TEST_F(PointerOnWindows, TheMainWindowResizesFromItsEdgesAndCorners) {
  struct Case {
    const char* name;
    double at_x, at_y;     // where the press is, as a share of the client area's width and height
    int inset_x, inset_y;  // and how far in from there
    int move_x, move_y;    // how far the pointer goes
    int grow_width, grow_height;
    int shift_x, shift_y;  // how far the window's origin goes
  };
  const Case cases[] = {
      {"right edge", 1, 0.5, -2, 0, 100, 0, 100, 0, 0, 0},
      {"bottom-right corner", 1, 1, -2, -2, 50, 40, 50, 40, 0, 0},
      {"bottom edge", 0.5, 1, 0, -2, 0, 60, 0, 60, 0, 0},
      {"left edge", 0, 0.5, 2, 0, -80, 0, 80, 0, -80, 0},
      {"top edge", 0.5, 0, 0, 2, 0, -50, 0, 50, 0, -50},
  };
  // Away from the screen's edges, so that it can grow left and up.
  gtk_window_move(GTK_WINDOW(widget_), 300, 200);
  ASSERT_TRUE(ticking([&] { return origin() == std::pair{300, 200}; }))
      << "at " << origin().first << "," << origin().second;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [w0, h0] = size();
    const auto [x0, y0] = origin();
    const int px = x0 + static_cast<int>(c.at_x * w0) + c.inset_x;
    const int py = y0 + static_cast<int>(c.at_y * h0) + c.inset_y;
    move_pointer(display_, px, py);
    press_button(display_, 1, true);
    const std::pair want_size{w0 + c.grow_width, h0 + c.grow_height};
    const std::pair want_origin{x0 + c.shift_x, y0 + c.shift_y};
    EXPECT_TRUE(drag_to(px + c.move_x, py + c.move_y, [&] { return size() != std::pair{w0, h0}; },
                        [&] { return size() == want_size && origin() == want_origin; }))
        << size().first << " x " << size().second << " at " << origin().first << "," << origin().second << " from "
        << w0 << " x " << h0 << " at " << x0 << "," << y0;
    press_button(display_, 1, false);
    EXPECT_TRUE(ticking([&] { return pointer_free(); })) << "the window manager still holds the pointer";
    EXPECT_EQ(host_presses_, 0) << "the border's press is not the page's";
    // The grips take the window's new size on a later frame: the next press waits for it, so it
    // lands on a grip and not where one was.
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(widget_));
    EXPECT_TRUE(ticking([&] {
      return std::pair{gtk_widget_get_allocated_width(content), gtk_widget_get_allocated_height(content)} == size();
    }));
  }

  GtkWidget* overlay = gtk_bin_get_child(GTK_BIN(widget_));
  ASSERT_TRUE(GTK_IS_OVERLAY(overlay));
  GList* children = gtk_container_get_children(GTK_CONTAINER(overlay));
  int grips = 0;
  for (GList* item = children; item; item = item->next) {
    if (!GTK_IS_EVENT_BOX(item->data)) continue;
    ++grips;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(item->data));
    EXPECT_TRUE(gdk && gdk_window_get_cursor(gdk)) << "a resize cursor";
  }
  EXPECT_EQ(grips, 8);
  gtk_window_maximize(GTK_WINDOW(widget_));
  EXPECT_TRUE(ticking([&] {
    bool hidden = true;
    for (GList* item = children; item; item = item->next) {
      if (GTK_IS_EVENT_BOX(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) hidden = false;
    }
    return hidden;
  })) << "a maximised window has no border to drag";
  g_list_free(children);
}

}  // namespace
}  // namespace nuvex::app::gtk
