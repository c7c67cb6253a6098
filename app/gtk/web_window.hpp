#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/page_bridge.hpp"
#include "app/gtk/web_context.hpp"
#include "app/host/app_host.hpp"
#include "app/host/opener.hpp"
#include "app/host/window_host.hpp"

namespace nuvex::app::gtk {

// What a window is built from (sizes in logical pixels).
struct WindowShape {
  std::string label;
  std::string title;
  int width = 800;
  int height = 600;
  bool decorated = true;
  std::string address;  // a vandu://app/ address
  int min_width = 0;    // 0: no minimum
  int min_height = 0;
  bool resizable = true;
  bool keep_above = false;
  bool floating = false;  // no focus on map, no taskbar or pager entry, not centred
  bool drop_keep_above_on_focus = false;
  bool transparent = false;  // an RGBA window and a clear view, when a compositor runs
  bool takes_file_drops = false;  // files dragged onto the view reach the page (file_drop.hpp)
  std::string start_script = {};  // runs before the page's own scripts (top frame); empty: none
};

// The shape of a window the window manager builds: the kind's look, the route's start script,
// the main page's address, undecorated and transparent.
WindowShape window_shape(const host::WindowBuild& build);

// The main window as its row of the kind table defines it (shell::kMainWindowKind): "main",
// "VANDU", 1200 x 760; undecorated, hidden, at vandu://app/index.html.
WindowShape main_window_shape();

// Asked on the main thread when the user asks to close a window (its label); true refuses.
using CloseRequest = std::function<bool(const std::string& label)>;

// A GTK window holding one web view of the pages. Its frames follow the navigation policy: they
// load only vandu://app/, web links the user follows go to the opener, nothing else goes anywhere.
// With a page bridge its page gets `window.__VANDU__`, invokes commands through the handler
// "vandu" and receives the events of the bridge's `PageEvents` under its label.
class WebWindow final : public host::AppWindow, public std::enable_shared_from_this<WebWindow> {
 public:
  // Builds the window, hidden, and starts loading its address (main thread).
  static std::shared_ptr<WebWindow> create(host::MainThread& main, const WebContext& context, const WindowShape& shape,
                                           host::Opener& opener, CloseRequest on_close,
                                           std::optional<PageBridge> bridge = std::nullopt);
  ~WebWindow() override;

  std::string label() const override { return shape_.label; }
  std::optional<bool> visible() const override;
  std::optional<bool> minimized() const override;
  std::optional<bool> maximized() const override;
  std::optional<bool> fullscreen() const override;
  std::optional<bool> focused() const override;
  std::optional<host::PhysicalSize> outer_size() const override;
  std::optional<host::PhysicalSize> inner_size() const override;
  std::optional<host::PhysicalPosition> outer_position() const override;
  std::optional<host::PhysicalPosition> inner_position() const override;
  std::optional<double> scale_factor() const override;
  std::optional<host::Monitor> monitor() const override;
  void show() override;
  void show_without_focus() override;
  void hide() override;
  void focus() override;
  void minimize() override;
  void unminimize() override;
  void toggle_maximize() override;
  void set_keep_above(bool above) override;
  void move_to(host::PhysicalPosition position) override;
  void resize(host::LogicalSize size) override;
  void start_dragging() override;
  std::expected<void, std::string> request_close() override;
  void destroy() override;
  void relabel() override;

  // Called on the main thread once the GTK window is destroyed.
  void on_destroyed(std::function<void(const std::string& label)> gone) { on_destroyed_ = std::move(gone); }
  // Called on the main thread each time the window is mapped.
  void on_mapped(std::function<void(WebWindow& window)> mapped) { on_mapped_ = std::move(mapped); }
  // Whether the window asks to stay above others (main thread).
  bool keeps_above() const { return keep_above_; }
  // Raises the window in the stacking order without focusing it (main thread).
  void raise();

  // Main thread only; null once the window is destroyed.
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_; }

 private:
  WebWindow(host::MainThread& main, WindowShape shape, host::Opener& opener, CloseRequest on_close,
            std::optional<PageBridge> bridge);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  template <typename F>
  auto ask(F f) const -> std::optional<decltype(f(std::declval<GtkWindow*>()))>;
  void request(std::function<void(GtkWindow*)> work);
  static void on_window_destroyed(GtkWidget* widget, gpointer self);
  static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_button_press(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_button_release(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_motion(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_map(GtkWidget* widget, GdkEvent* event, gpointer self);
  // Moves the window with the pointer from the held press (main thread).
  void begin_move();
  static gboolean on_page_call(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);
  // The page's web process ended (it crashed or outgrew its memory): the page is loaded again, at
  // most `kMostPageReloads` times within `kPageReloadSpan`, so a page that ends at each start
  // does not loop; each end is logged with its reason.
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);

  host::MainThread& main_;
  WindowShape shape_;
  host::Opener& opener_;
  CloseRequest on_close_;
  GtkWindow* window_ = nullptr;  // cleared by GTK when the window is destroyed
  WebKitWebView* view_ = nullptr;
  std::optional<PageBridge> bridge_;
  WebKitUserContentManager* content_ = nullptr;  // owned
  std::string call_key_ = new_call_key();        // what the bridge script's calls carry
  std::uint64_t page_id_ = 0;                    // in the bridge's PageEvents, when there is one
  std::function<void(const std::string&)> on_destroyed_;
  std::function<void(WebWindow&)> on_mapped_;
  bool keep_above_ = false;  // main thread
  // The last pointer press on the view, for a move started by the page (main thread). A move
  // starts only while that press is held and once the pointer has gone past the drag threshold: a
  // press and release in place is a click, and a move begun after the release would leave the
  // window manager waiting for a release that already came (the window glued to the pointer).
  struct Press {
    guint button = 1;
    gint root_x = 0;
    gint root_y = 0;
    guint32 time = GDK_CURRENT_TIME;
    bool held = false;   // no release since
    bool moved = false;  // the pointer went past the threshold while held
  } press_;
  bool move_asked_ = false;  // the page asked for a move of the held press; it starts on motion
  int last_width_ = -1;  // the size the page was last told of (logical), main thread
  int last_height_ = -1;
  std::chrono::steady_clock::time_point reloads_since_{};  // main thread
  int reloads_ = 0;                                        // since `reloads_since_`
};

}  // namespace nuvex::app::gtk
