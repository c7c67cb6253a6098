#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/page_bridge.hpp"
#include "app/gtk/web_context.hpp"
#include "app/host/app_host.hpp"
#include "app/host/opener.hpp"

namespace nuvex::app::gtk {

// What a window is built from.
struct WindowSpec {
  std::string label;
  std::string title;
  int width = 800;
  int height = 600;
  bool decorated = true;
  std::string address;  // a vandu://app/ address
};

// The main window as the configuration defines it: "main", "VANDU", undecorated, 1200 x 760,
// hidden, at vandu://app/index.html.
WindowSpec main_window_spec();

// Asked on the main thread when the user asks to close a window (its label); true refuses.
using CloseRequest = std::function<bool(const std::string& label)>;

// A GTK window holding one web view of the pages. Its frames follow the navigation policy: they
// load only vandu://app/, web links the user follows go to the opener, nothing else goes anywhere.
// With a page bridge its page gets `window.__VANDU__`, invokes commands through the handler
// "vandu" and receives the events of the bridge's `PageEvents` under its label.
class WebWindow final : public host::AppWindow, public std::enable_shared_from_this<WebWindow> {
 public:
  // Builds the window, hidden, and starts loading its address (main thread).
  static std::shared_ptr<WebWindow> create(host::MainThread& main, const WebContext& context, const WindowSpec& shape,
                                           host::Opener& opener, CloseRequest on_close,
                                           std::optional<PageBridge> bridge = std::nullopt);
  ~WebWindow() override;

  std::string label() const override { return shape_.label; }
  std::optional<bool> visible() const override;
  void show_without_focus() override;
  void hide() override;

  // Main thread only; null once the window is destroyed.
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_; }

 private:
  WebWindow(host::MainThread& main, WindowSpec shape, host::Opener& opener, CloseRequest on_close,
            std::optional<PageBridge> bridge);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean on_page_call(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);

  host::MainThread& main_;
  WindowSpec shape_;
  host::Opener& opener_;
  CloseRequest on_close_;
  GtkWindow* window_ = nullptr;  // cleared by GTK when the window is destroyed
  WebKitWebView* view_ = nullptr;
  std::optional<PageBridge> bridge_;
  WebKitUserContentManager* content_ = nullptr;  // owned
  std::uint64_t page_id_ = 0;                    // in the bridge's PageEvents, when there is one
};

}  // namespace nuvex::app::gtk
