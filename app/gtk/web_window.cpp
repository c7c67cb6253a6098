/*
 * Builds a GTK window around one web view and carries the host's calls to it and its events back.
 * The create function wires everything and starts the load last; the object is then held by shared
 * pointers while GTK's callbacks use its raw address. Questions go through ask, which brings an
 * answer back from the main thread, and most orders go through request, which returns nothing;
 * both check there that the window still exists. Signal handlers keep the little state that GTK
 * does not offer (the last press, the last size told, the reload count), on the main thread. The
 * weak pointers window_ and view_ turn null when GTK disposes of their widgets, so code that may
 * run later tests them first.
 */
#include "app/gtk/web_window.hpp"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>

#include "app/gtk/file_drop.hpp"
#include "app/gtk/monitors.hpp"
#include "app/gtk/resize_edges.hpp"
#include "app/shell/navigation_policy.hpp"
#include "app/shell/page_address.hpp"
#include "app/shell/ui_language.hpp"
#include "app/shell/window_kind.hpp"
#include "app/shell/window_kind_table.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"

namespace nuvex::app::gtk {
namespace {
constexpr std::string_view kLogTarget = "VANDU::windows";
constexpr int kMostPageReloads = 3;
constexpr std::chrono::minutes kPageReloadSpan{1};

// The window manager shows the title in the pages' language (English before they report one).
void set_native_title(GtkWindow* window, std::string_view english) {
  gtk_window_set_title(window, shell::translate_ui_text(english).c_str());
}
}  // namespace

// Fields not listed here keep their defaults: the main window is resizable without a minimum,
// opaque, takes no dropped files and runs no start script.
WindowShape main_window_shape() {
  const shell::WindowKindRow& row = shell::kMainWindowKind;
  return WindowShape{std::string(row.kind), std::string(row.title), static_cast<int>(row.width),
                     static_cast<int>(row.height), false, std::string(shell::kMainPageAddress)};
}

// Fractional sizes of the look are rounded to the nearest whole logical pixel, halves away from
// zero, so a width of 359.5 becomes 360. A minimum that rounds to 0 counts as no minimum.
WindowShape window_shape(const host::WindowBuild& build) {
  const host::WindowLook& look = build.look;
  WindowShape shape{build.label, look.title, static_cast<int>(std::lround(look.size.width)),
                  static_cast<int>(std::lround(look.size.height)), false, std::string(shell::kMainPageAddress)};
  shape.min_width = static_cast<int>(std::lround(look.min_size.width));
  shape.min_height = static_cast<int>(std::lround(look.min_size.height));
  shape.resizable = look.resizable;
  shape.keep_above = look.keep_above;
  shape.floating = look.floating;
  shape.drop_keep_above_on_focus = look.drop_keep_above_on_focus;
  shape.transparent = true;
  shape.takes_file_drops = look.takes_file_drops;
  // The address is the same for each window built here; the route is what tells their pages apart,
  // and it arrives as a script because that runs before the page's own scripts can look for it.
  shape.start_script = shell::route_script(build.route);
  return shape;
}

// Only stores its arguments. The GTK objects are made in create, because the callbacks need a weak
// pointer to the object, which exists only once a shared pointer owns it.
WebWindow::WebWindow(host::MainThread& main, WindowShape shape, host::Opener& opener, CloseRequest on_close,
                     std::optional<PageBridge> bridge)
    : main_(main), shape_(std::move(shape)), opener_(opener), on_close_(std::move(on_close)), bridge_(std::move(bridge)) {}

std::shared_ptr<WebWindow> WebWindow::create(host::MainThread& main, const WebContext& context, const WindowShape& shape,
                                             host::Opener& opener, CloseRequest on_close,
                                             std::optional<PageBridge> bridge) {
  std::shared_ptr<WebWindow> self(new WebWindow(main, shape, opener, std::move(on_close), std::move(bridge)));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self->window_ = GTK_WINDOW(window);
  // GTK writes null into window_ when the window is disposed of, and the checks for a lost window
  // rest on that. GTK holds the address of this member, so the destructor has to withdraw it
  // before the memory goes.
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&self->window_));
  set_native_title(self->window_, shape.title);
  gtk_window_set_default_size(self->window_, shape.width, shape.height);
  gtk_window_set_decorated(self->window_, shape.decorated ? TRUE : FALSE);
  if (!shape.resizable) {
    // GTK sizes a window that cannot be resized by its size request alone, never by its default
    // size: the request is the size it is meant to have.
    gtk_widget_set_size_request(window, shape.width, shape.height);
  } else if (shape.min_width > 0 || shape.min_height > 0) {
    // For a resizable window the size request acts as a lower bound, while the default size set
    // above is what it opens with.
    gtk_widget_set_size_request(window, shape.min_width, shape.min_height);
  }
  gtk_window_set_resizable(self->window_, shape.resizable ? TRUE : FALSE);
  gtk_window_set_keep_above(self->window_, shape.keep_above ? TRUE : FALSE);
  self->keep_above_ = shape.keep_above;
  // A floating window must not take the keyboard from the window in use when it appears. Neither
  // it nor the main window is centred, so their place is left to move_to or the window manager.
  if (shape.floating) {
    gtk_window_set_skip_taskbar_hint(self->window_, TRUE);
    gtk_window_set_skip_pager_hint(self->window_, TRUE);
    gtk_window_set_focus_on_map(self->window_, FALSE);
  } else if (shape.label != "main") {
    gtk_window_set_position(self->window_, GTK_WIN_POS_CENTER);
  }
  // A clear window where a compositor can blend it; an opaque one otherwise (Xvfb has none).
  GdkScreen* screen = gtk_widget_get_screen(window);
  // Without a compositor an RGBA window would show undefined or black areas instead of what lies
  // behind it, so all three conditions are needed; the view's background below follows the same
  // answer.
  bool clear = shape.transparent && gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
  if (clear) {
    // The visual must be chosen before the window is realized, since a native window keeps the one
    // it was created with. App-paintable stops the theme from filling the background.
    gtk_widget_set_visual(window, gdk_screen_get_rgba_visual(screen));
    gtk_widget_set_app_paintable(window, TRUE);
  }

  // Each window has a user content manager of its own: the bridge's script carries its label,
  // and only the windows the host builds with a bridge have the handler.
  self->content_ = webkit_user_content_manager_new();
  if (!shape.start_script.empty()) {
    WebKitUserScript* script =
        webkit_user_script_new(shape.start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(self->content_, script);
    // The content manager holds its own reference to the script, so the one from its creation is
    // given up here.
    webkit_user_script_unref(script);
  }
  if (self->bridge_) {
    // The label and key given to the script here are the same ones that on_page_call later hands
    // to take_page_call with each message.
    install_page_bridge(self->content_, shape.label, self->call_key_);
    g_signal_connect(self->content_, "script-message-with-reply-received::vandu", G_CALLBACK(&WebWindow::on_page_call),
                     self.get());
  }
  // A view accepts its content manager only at construction, so the manager is made first.
  GtkWidget* view = GTK_WIDGET(context.new_view(self->content_));
  self->view_ = WEBKIT_WEB_VIEW(view);
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&self->view_));
  WebKitSettings* settings = webkit_web_view_get_settings(self->view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  // A page is never gone back to (its route is its address's fragment), and none draws with WebGL
  // (the host names the GL renderer): neither the back-forward cache nor a GL context of WebGL is
  // kept in the web process.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
#ifdef NDEBUG
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#else
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  // The view paints an opaque background of its own by default, which would cover a clear window;
  // both have to be transparent.
  if (clear) {
    GdkRGBA none{0, 0, 0, 0};
    webkit_web_view_set_background_color(self->view_, &none);
  }
  gtk_widget_show(view);  // the window itself stays hidden
  // An undecorated window the user may resize has no frame to resize it by: a border of grips
  // around the view stands in for it.
  gtk_container_add(GTK_CONTAINER(window), shape.resizable && !shape.decorated ? with_resize_edges(self->window_, view) : view);

  // The signal handlers get the raw pointer: the window's owner keeps the object alive while the
  // GTK window lives, and the handlers are disconnected in the destructor.
  g_signal_connect(window, "delete-event", G_CALLBACK(&WebWindow::on_delete), self.get());
  g_signal_connect(view, "decide-policy", G_CALLBACK(&WebWindow::on_decide_policy), self.get());
  g_signal_connect(view, "button-press-event", G_CALLBACK(&WebWindow::on_button_press), self.get());
  g_signal_connect(view, "button-release-event", G_CALLBACK(&WebWindow::on_button_release), self.get());
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(&WebWindow::on_motion), self.get());
  g_signal_connect(window, "map-event", G_CALLBACK(&WebWindow::on_map), self.get());
  g_signal_connect(window, "destroy", G_CALLBACK(&WebWindow::on_window_destroyed), self.get());
  g_signal_connect(window, "configure-event", G_CALLBACK(&WebWindow::on_configure), self.get());
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&WebWindow::on_web_process_terminated), self.get());
  // The handler is connected only for windows that want this behaviour, so on_focus_in itself
  // checks no flag.
  if (shape.drop_keep_above_on_focus) {
    g_signal_connect(window, "focus-in-event", G_CALLBACK(&WebWindow::on_focus_in), self.get());
  }
  if (self->bridge_ && self->bridge_->events) {
    // The callbacks hold the window weakly. The page's registration is removed only in the
    // destructor, so a shared pointer inside it would keep the destructor from ever running.
    std::weak_ptr<WebWindow> weak = self;
    self->page_id_ = self->bridge_->events->add_page(
        shape.label, [weak](const std::string& name, const std::shared_ptr<const std::string>& payload) {
          if (auto window = weak.lock()) deliver_page_event(window->view_, name, *payload);
        });
    if (shape.takes_file_drops) {
      // A drop is sent as an event under the window's label, the same road as the host's other
      // events, so this needs a bridge with events.
      take_file_drops(self->view_, [weak](const std::string& payload) {
        auto window = weak.lock();
        if (window && window->bridge_ && window->bridge_->events) {
          window->bridge_->events->emit_to(window->shape_.label, std::string(kFileDropEvent), payload);
        }
      });
    }
  }
  // Loading starts last: by now the start script, the bridge, the navigation policy and the event
  // registration are in place, and the first navigation already passes through on_decide_policy.
  webkit_web_view_load_uri(self->view_, shape.address.c_str());
  return self;
}

void WebWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                          gpointer data) {
  auto* self = static_cast<WebWindow*>(data);
  // Ended by the program itself (a window being released): nothing to mend.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  // Reasons other than the memory limit are reported as a crash.
  const std::string why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it outgrew its memory limit" : "it crashed";
  const auto now = std::chrono::steady_clock::now();
  // The span is counted from the first end in it and does not slide. With ends at 0, 20 and 40
  // seconds the page is loaded again three times and the count is 3; a fourth at 55 seconds is
  // only logged, while one at 61 seconds would open a new span with the count back at 0.
  if (now - self->reloads_since_ > kPageReloadSpan) {
    self->reloads_since_ = now;
    self->reloads_ = 0;
  }
  if (self->reloads_ >= kMostPageReloads) {
    log::error(kLogTarget, "a window's page ended again and is not loaded again",
               {{"window", self->shape_.label}, {"reason", why}, {"reloads", std::to_string(self->reloads_)}});
    return;
  }
  ++self->reloads_;
  log::warn(kLogTarget, "a window's page ended; it is loaded again", {{"window", self->shape_.label}, {"reason", why}});
  webkit_web_view_reload(view);
}

// Withdraws each raw pointer to this object that GTK, WebKit or the event list still holds. It
// does not destroy the GTK window, which may outlive the object.
WebWindow::~WebWindow() {
  // The id is set only where the bridge has events, so a nonzero id also means that both pointers
  // may be followed.
  if (page_id_ != 0) bridge_->events->remove_page(page_id_);
  if (content_) {
    // The view can hold its own reference to the content manager, which may then live on after the
    // unref; its handler has to be disconnected first.
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(content_);
  }
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    // A weak pointer left in place would make GTK write null into freed memory when the widget
    // goes.
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

// Runs f on the main thread and brings its result back. The outer optional is empty when the call
// gave no answer, the inner one when the window is already gone; callers see a single nullopt for
// both. The captured shared pointer keeps the object alive until the work has run.
template <typename F>
auto WebWindow::ask(F f) const -> std::optional<decltype(f(std::declval<GtkWindow*>()))> {
  using R = decltype(f(std::declval<GtkWindow*>()));
  auto answer = host::call_on_main(main_, [self = shared_from_this(), f]() -> std::optional<R> {
    if (!self->window_) return std::nullopt;
    return f(self->window_);
  });
  return answer ? *answer : std::nullopt;
}

// The window is tested when the work runs, not when it is asked for, because it may be destroyed
// in between; the work is then dropped silently.
void WebWindow::request(std::function<void(GtkWindow*)> work) {
  main_.run_on_main([self = shared_from_this(), work = std::move(work)] {
    if (self->window_) work(self->window_);
  });
}

namespace {

// A window not yet realized has no GDK window and gives no state bits, so minimized and fullscreen
// answer false for it.
GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

// GTK measures in logical pixels: 600 at scale 2 gives 1200. Negative input becomes 0, since the
// cast to unsigned would turn -1 into more than four billion.
std::uint32_t physical(int logical, int scale) { return static_cast<std::uint32_t>(std::max(0, logical) * scale); }

// Moves are X11's: on plain Wayland a client cannot place its windows.
bool can_place(GtkWindow* window) { return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window))); }

// A window that is not mapped reports the position 0, 0; the place it was hidden at (or moved to
// while hidden) is kept on it, so that the hidden main window's place can be remembered.
void keep_hidden_position(GtkWindow* window, int x, int y) {
  // A marker of its own is needed because a missing entry reads as 0, which is also a valid
  // coordinate.
  g_object_set_data(G_OBJECT(window), "vandu-hidden-at", GINT_TO_POINTER(1));
  g_object_set_data(G_OBJECT(window), "vandu-hidden-x", GINT_TO_POINTER(x));
  g_object_set_data(G_OBJECT(window), "vandu-hidden-y", GINT_TO_POINTER(y));
}
// Leaves x and y untouched when no place was kept.
bool hidden_position(GtkWindow* window, int& x, int& y) {
  if (!g_object_get_data(G_OBJECT(window), "vandu-hidden-at")) return false;
  x = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), "vandu-hidden-x"));
  y = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), "vandu-hidden-y"));
  return true;
}

}  // namespace

std::optional<bool> WebWindow::visible() const {
  // This is GTK's own show flag: a minimized window still counts as visible.
  return ask([](GtkWindow* w) { return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE; });
}
std::optional<bool> WebWindow::minimized() const {
  return ask([](GtkWindow* w) { return (state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0; });
}
std::optional<bool> WebWindow::maximized() const {
  return ask([](GtkWindow* w) { return gtk_window_is_maximized(w) != FALSE; });
}
std::optional<bool> WebWindow::fullscreen() const {
  return ask([](GtkWindow* w) { return (state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0; });
}
std::optional<bool> WebWindow::focused() const {
  return ask([](GtkWindow* w) { return gtk_window_is_active(w) != FALSE; });
}

std::optional<host::PhysicalSize> WebWindow::inner_size() const {
  return ask([](GtkWindow* w) {
    int width = 0;
    int height = 0;
    gtk_window_get_size(w, &width, &height);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    return host::PhysicalSize{physical(width, scale), physical(height, scale)};
  });
}

std::optional<host::PhysicalSize> WebWindow::outer_size() const {
  return ask([](GtkWindow* w) {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    // Frame extents include the window manager's decorations, which a hidden window does not have;
    // its plain size is reported instead.
    if (gdk && gtk_widget_get_visible(GTK_WIDGET(w))) {
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gdk, &frame);
      return host::PhysicalSize{physical(frame.width, scale), physical(frame.height, scale)};
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(w, &width, &height);
    return host::PhysicalSize{physical(width, scale), physical(height, scale)};
  });
}

std::optional<host::PhysicalPosition> WebWindow::outer_position() const {
  return ask([](GtkWindow* w) {
    int x = 0;
    int y = 0;
    // The kept place is consulted only while the window is unmapped, so an old one does no harm
    // once it is shown again. If none was kept, GTK's answer is used. Coordinates may be negative
    // on some monitor layouts, so they are multiplied by the scale without the clamp that sizes
    // get.
    if (gtk_widget_get_mapped(GTK_WIDGET(w)) || !hidden_position(w, x, y)) gtk_window_get_position(w, &x, &y);
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    return host::PhysicalPosition{x * scale, y * scale};
  });
}

std::optional<host::PhysicalPosition> WebWindow::inner_position() const {
  return ask([](GtkWindow* w) {
    int x = 0;
    int y = 0;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    if (gdk) {
      // The origin is that of the content area within the screen, without the frame that
      // outer_position counts from.
      gdk_window_get_origin(gdk, &x, &y);
    } else {
      gtk_window_get_position(w, &x, &y);
    }
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    return host::PhysicalPosition{x * scale, y * scale};
  });
}

std::optional<double> WebWindow::scale_factor() const {
  return ask([](GtkWindow* w) { return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(w))); });
}

std::optional<host::Monitor> WebWindow::monitor() const {
  auto answer = ask([](GtkWindow* w) -> std::optional<host::Monitor> {
    // Realizing gives a window that was never shown the GDK window the monitor lookup needs,
    // without making it visible.
    gtk_widget_realize(GTK_WIDGET(w));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    if (!gdk) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(w)), gdk);
    if (!monitor) return std::nullopt;
    return monitor_record(monitor);
  });
  // The lookup can itself find nothing, so ask returns an optional within an optional; both empty
  // cases become one.
  return answer ? *answer : std::nullopt;
}

void WebWindow::show() {
  request([](GtkWindow* w) { gtk_widget_show(GTK_WIDGET(w)); });
}

void WebWindow::show_without_focus() {
  request([](GtkWindow* w) {
    // GTK consults the flag as the window maps, which happens inside gtk_widget_show, so it can be
    // put back right after. Later calls to show then behave as the window was set up.
    gboolean focus_on_map = gtk_window_get_focus_on_map(w);
    gtk_window_set_focus_on_map(w, FALSE);
    gtk_widget_show(GTK_WIDGET(w));
    gtk_window_set_focus_on_map(w, focus_on_map);
  });
}

void WebWindow::hide() {
  request([](GtkWindow* w) {
    int x = 0;
    int y = 0;
    // The position must be read before hiding. Hiding a window that is already unmapped leaves the
    // kept place as it was.
    if (gtk_widget_get_mapped(GTK_WIDGET(w))) {
      gtk_window_get_position(w, &x, &y);
      keep_hidden_position(w, x, y);
    }
    gtk_widget_hide(GTK_WIDGET(w));
  });
}
void WebWindow::focus() {
  // Presenting also shows a hidden window. The current-time value carries no user event's
  // timestamp, so the window manager may decline to give the focus.
  request([](GtkWindow* w) { gtk_window_present_with_time(w, GDK_CURRENT_TIME); });
}
void WebWindow::minimize() {
  request([](GtkWindow* w) { gtk_window_iconify(w); });
}
void WebWindow::unminimize() {
  request([](GtkWindow* w) { gtk_window_deiconify(w); });
}
void WebWindow::toggle_maximize() {
  request([](GtkWindow* w) {
    if (gtk_window_is_maximized(w)) {
      gtk_window_unmaximize(w);
    } else {
      gtk_window_maximize(w);
    }
  });
}
void WebWindow::set_keep_above(bool above) {
  // Does not use request, because keep_above_ has to change in the same main-thread step as the
  // window; GTK 3 has no getter for this setting, so keeps_above answers from the field.
  main_.run_on_main([self = shared_from_this(), above] {
    if (!self->window_) return;
    self->keep_above_ = above;
    gtk_window_set_keep_above(self->window_, above ? TRUE : FALSE);
  });
}

void WebWindow::raise() {
  GdkWindow* gdk = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
  // Acts at once instead of posting work. An unmapped window has no place in the stacking order
  // and is left alone.
  if (gdk && gtk_widget_get_mapped(GTK_WIDGET(window_))) gdk_window_raise(gdk);
}

void WebWindow::move_to(host::PhysicalPosition position) {
  request([position](GtkWindow* w) {
    if (!can_place(w)) return;
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    // The division drops the remainder: a physical x of 101 at scale 2 moves the window to 50,
    // which outer_position reports as 100.
    gtk_window_move(w, position.x / scale, position.y / scale);
    if (!gtk_widget_get_mapped(GTK_WIDGET(w))) keep_hidden_position(w, position.x / scale, position.y / scale);
  });
}

void WebWindow::resize(host::LogicalSize size) {
  request([size](GtkWindow* w) {
    // GTK refuses sizes below 1, so a width of 0.4, which rounds to 0, becomes 1.
    int width = std::max(1, static_cast<int>(std::lround(size.width)));
    int height = std::max(1, static_cast<int>(std::lround(size.height)));
    // A window the user cannot resize is held at its size request, so that is what changes.
    if (!gtk_window_get_resizable(w)) gtk_widget_set_size_request(GTK_WIDGET(w), width, height);
    gtk_window_resize(w, width, height);
  });
}

void WebWindow::start_dragging() {
  // The page's request arrives some time after the press that caused it, so what happened since
  // decides: button released, nothing; pointer already past the threshold, the move begins now;
  // otherwise it waits for on_motion.
  main_.run_on_main([self = shared_from_this()] {
    if (!self->window_) return;
    if (!self->press_.held) {
      log::debug(kLogTarget, "no window move: the button is up", {{"window", self->shape_.label}});
      return;
    }
    if (self->press_.moved) {
      self->begin_move();
    } else {
      self->move_asked_ = true;  // a release first makes it a click
    }
  });
}

// Callers have checked that window_ is set and that the press is held.
void WebWindow::begin_move() {
  move_asked_ = false;
  // The release may never reach on_button_release once the window manager has the pointer. Left
  // true, this flag would let a later request start a move with no button down.
  press_.held = false;  // the window manager takes the press from here to its release
  // The coordinates and time are those of the press, not of the latest motion, so the window keeps
  // its offset from the point where it was grabbed.
  gtk_window_begin_move_drag(window_, static_cast<gint>(press_.button), press_.root_x, press_.root_y, press_.time);
}

// Success means only that the close was asked for. GTK delivers the delete event later from its
// main loop, and on_delete can still refuse it.
std::expected<void, std::string> WebWindow::request_close() {
  auto delivered = host::call_on_main(main_, [self = shared_from_this()] {
    if (!self->window_) return false;
    // GTK closes only a realized window; a hidden one that never was is realized for it.
    gtk_widget_realize(GTK_WIDGET(self->window_));
    gtk_window_close(self->window_);
    return true;
  });
  if (!delivered || !*delivered) return std::unexpected(std::string("the window is gone"));
  return {};
}

void WebWindow::destroy() {
  // Destroying sends no delete event, so on_close_ is not asked and cannot refuse.
  request([](GtkWindow* w) { gtk_widget_destroy(GTK_WIDGET(w)); });
}

void WebWindow::relabel() {
  // The stored title stays in English, so each call translates from the source text and not from
  // an earlier translation.
  request([title = shape_.title](GtkWindow* w) { set_native_title(w, title); });
}

// Both destroy and a close that was not refused end here.
void WebWindow::on_window_destroyed(GtkWidget*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  if (window->on_destroyed_) window->on_destroyed_(window->shape_.label);
}

// The window gives up its place above the others at its first focus; a later set_keep_above(true)
// holds only until the next one. Returning FALSE lets GTK do its own focus work.
gboolean WebWindow::on_focus_in(GtkWidget* widget, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->keep_above_ = false;
  gtk_window_set_keep_above(GTK_WINDOW(widget), FALSE);
  return FALSE;
}

gboolean WebWindow::on_configure(GtkWidget* widget, GdkEvent*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  // Configure events also come when a window merely moves, so only a changed size is passed on.
  // The stored size starts at -1, which makes the first one count as a change.
  if ((width == window->last_width_ && height == window->last_height_) || !window->bridge_ ||
      !window->bridge_->events) {
    return FALSE;
  }
  window->last_width_ = width;
  window->last_height_ = height;
  int scale = gtk_widget_get_scale_factor(widget);
  // The comparison is in logical pixels but the page is told physical ones: 1200 by 760 at scale 2
  // is sent as width 2400 and height 1520.
  window->bridge_->events->emit_to(window->shape_.label, "resized",
                                   "{\"width\":" + std::to_string(physical(width, scale)) +
                                       ",\"height\":" + std::to_string(physical(height, scale)) + "}");
  return FALSE;
}

gboolean WebWindow::on_button_press(GtkWidget*, GdkEvent* event, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  const auto& button = event->button;
  if (button.type != GDK_BUTTON_PRESS) return FALSE;  // the double and triple clicks' extra events
  // Each press replaces the one before, whichever button it is. The page still receives the event,
  // because the handlers on the view's pointer events return FALSE.
  window->press_ = Press{button.button, static_cast<gint>(button.x_root), static_cast<gint>(button.y_root), button.time,
                         true, false};
  // A request left from an earlier press must not start a move of this one.
  window->move_asked_ = false;
  return FALSE;
}

gboolean WebWindow::on_button_release(GtkWidget*, GdkEvent* event, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // Releasing another button while the recorded one is down does not end the press.
  if (event->button.button == window->press_.button) {
    window->press_.held = false;
    window->move_asked_ = false;
  }
  return FALSE;
}

gboolean WebWindow::on_motion(GtkWidget* widget, GdkEvent* event, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  Press& press = window->press_;
  if (!press.held || press.moved || !window->window_) return FALSE;
  // The value 8 stands in case the setting gives none. With a threshold of 8 and a press at 100,
  // 100, motion to 107, 95 is still a click, while 108, 100 is a drag: one axis reaching the
  // threshold is enough.
  int threshold = 8;
  g_object_get(gtk_widget_get_settings(widget), "gtk-dnd-drag-threshold", &threshold, nullptr);
  const auto& motion = event->motion;
  if (std::abs(static_cast<int>(motion.x_root) - press.root_x) < threshold &&
      std::abs(static_cast<int>(motion.y_root) - press.root_y) < threshold) {
    return FALSE;
  }
  // Stays set until the next press, even if the pointer returns to its start, so a request that
  // comes later begins the move at once.
  press.moved = true;
  if (window->move_asked_) window->begin_move();
  return FALSE;
}

gboolean WebWindow::on_map(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  if (window->on_mapped_) window->on_mapped_(*window);
  return FALSE;
}

gboolean WebWindow::on_page_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                 gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // The signal is connected only for windows with a bridge, so bridge_ holds a value here.
  take_page_call(*window->bridge_, window->view_, window->shape_.label, window->call_key_, message, reply);
  // TRUE tells WebKit that the message is handled, so the reply object can be answered after this
  // returns.
  return TRUE;
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // TRUE stops GTK's default, which is to destroy the window. Without a callback the window
  // closes.
  return window->on_close_ && window->on_close_(window->shape_.label) ? TRUE : FALSE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self) {
  // This return also guards the cast below: a response decision is not a navigation decision,
  // whereas the two remaining types are.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // what a frame may load was decided before
  auto* window = static_cast<WebWindow*>(self);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string address = uri ? uri : "";
  shell::NavigationCause cause = shell::NavigationCause::Other;
  // The new-window test comes first, so a clicked link that opens a new window counts as NewWindow
  // and not as LinkClick.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    cause = shell::NavigationCause::NewWindow;
  } else if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    cause = shell::NavigationCause::LinkClick;
  }
  switch (shell::navigation_verdict(address, cause)) {
    case shell::NavigationVerdict::Load:
      webkit_policy_decision_use(decision);
      break;
    case shell::NavigationVerdict::HandToOpener:
      // Ignoring the decision keeps the view on its present page while the address goes to the
      // opener.
      webkit_policy_decision_ignore(decision);
      window->opener_.open_url(address);
      break;
    case shell::NavigationVerdict::Deny:
      webkit_policy_decision_ignore(decision);
      log::debug(kLogTarget, "navigation refused", {{"window", window->shape_.label}, {"url", log::redact_url(address)}});
      break;
  }
  // The decision has been made in each case above; FALSE would let WebKit apply its default.
  return TRUE;
}

}  // namespace nuvex::app::gtk
