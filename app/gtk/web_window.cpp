#include "app/gtk/web_window.hpp"

#include "app/shell/navigation_policy.hpp"
#include "app/shell/page_address.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"

namespace nuvex::app::gtk {
namespace {
constexpr std::string_view kLogTarget = "VANDU::windows";
}

WindowSpec main_window_spec() {
  return WindowSpec{"main", "VANDU", 1200, 760, false, std::string(shell::kMainPageAddress)};
}

WebWindow::WebWindow(host::MainThread& main, WindowSpec shape, host::Opener& opener, CloseRequest on_close,
                     std::optional<PageBridge> bridge)
    : main_(main), shape_(std::move(shape)), opener_(opener), on_close_(std::move(on_close)), bridge_(std::move(bridge)) {}

std::shared_ptr<WebWindow> WebWindow::create(host::MainThread& main, const WebContext& context, const WindowSpec& shape,
                                             host::Opener& opener, CloseRequest on_close,
                                             std::optional<PageBridge> bridge) {
  std::shared_ptr<WebWindow> self(new WebWindow(main, shape, opener, std::move(on_close), std::move(bridge)));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self->window_ = GTK_WINDOW(window);
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&self->window_));
  gtk_window_set_title(self->window_, shape.title.c_str());
  gtk_window_set_default_size(self->window_, shape.width, shape.height);
  gtk_window_set_decorated(self->window_, shape.decorated ? TRUE : FALSE);

  // Each window has a user content manager of its own: the bridge's script carries its label,
  // and only the windows the host builds with a bridge have the handler.
  self->content_ = webkit_user_content_manager_new();
  if (self->bridge_) {
    install_page_bridge(self->content_, shape.label);
    g_signal_connect(self->content_, "script-message-with-reply-received::vandu", G_CALLBACK(&WebWindow::on_page_call),
                     self.get());
  }
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                            self->content_, nullptr));
  self->view_ = WEBKIT_WEB_VIEW(view);
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&self->view_));
  WebKitSettings* settings = webkit_web_view_get_settings(self->view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
#ifdef NDEBUG
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#else
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);  // the window itself stays hidden

  // The signal handlers get the raw pointer: the window's owner keeps the object alive while the
  // GTK window lives, and the handlers are disconnected in the destructor.
  g_signal_connect(window, "delete-event", G_CALLBACK(&WebWindow::on_delete), self.get());
  g_signal_connect(view, "decide-policy", G_CALLBACK(&WebWindow::on_decide_policy), self.get());
  if (self->bridge_ && self->bridge_->events) {
    std::weak_ptr<WebWindow> weak = self;
    self->page_id_ = self->bridge_->events->add_page(
        shape.label, [weak](const std::string& name, const std::shared_ptr<const std::string>& payload) {
          if (auto window = weak.lock()) deliver_page_event(window->view_, name, *payload);
        });
  }
  webkit_web_view_load_uri(self->view_, shape.address.c_str());
  return self;
}

WebWindow::~WebWindow() {
  if (page_id_ != 0) bridge_->events->remove_page(page_id_);
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(content_);
  }
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

std::optional<bool> WebWindow::visible() const {
  auto answer = host::call_on_main(main_, [self = shared_from_this()]() -> std::optional<bool> {
    if (!self->window_) return std::nullopt;
    return gtk_widget_get_visible(GTK_WIDGET(self->window_)) != FALSE;
  });
  return answer ? *answer : std::nullopt;
}

void WebWindow::show_without_focus() {
  main_.run_on_main([self = shared_from_this()] {
    if (!self->window_) return;
    gtk_window_set_focus_on_map(self->window_, FALSE);
    gtk_widget_show(GTK_WIDGET(self->window_));
    gtk_window_set_focus_on_map(self->window_, TRUE);
  });
}

void WebWindow::hide() {
  main_.run_on_main([self = shared_from_this()] {
    if (self->window_) gtk_widget_hide(GTK_WIDGET(self->window_));
  });
}

gboolean WebWindow::on_page_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                 gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  take_page_call(window->main_, *window->bridge_, window->view_, window->shape_.label, message, reply);
  return TRUE;
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  return window->on_close_ && window->on_close_(window->shape_.label) ? TRUE : FALSE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // what a frame may load was decided before
  auto* window = static_cast<WebWindow*>(self);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string address = uri ? uri : "";
  shell::NavigationCause cause = shell::NavigationCause::Other;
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
      webkit_policy_decision_ignore(decision);
      window->opener_.open_url(address);
      break;
    case shell::NavigationVerdict::Deny:
      webkit_policy_decision_ignore(decision);
      log::debug(kLogTarget, "navigation refused", {{"window", window->shape_.label}, {"url", log::redact_url(address)}});
      break;
  }
  return TRUE;
}

}  // namespace nuvex::app::gtk
