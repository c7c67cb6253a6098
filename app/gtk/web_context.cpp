#include "app/gtk/web_context.hpp"

#include <string>
#include <vector>

#include "app/shell/page_address.hpp"

namespace nuvex::app::gtk {
namespace {

void finish(WebKitURISchemeRequest* request, GBytes* body, int status, const char* reason, std::string_view mime) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  std::string type(mime);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  std::string policy(shell::kPageContentPolicy);
  // The headers replace the response's own, so the type goes here too.
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The web process's memory pressure: from a third of this a process frees its caches and collects
// its garbage when polled (every 30 s), from half of it hard (its compiled script thrown away too);
// none is ever killed. The one web process of all windows dirties about 110 MiB of its own with
// 20 downloads running in two windows and 85 MiB with 10,000 in the list, under a third of it; with
// a limit of 256 MiB it released every poll, throwing away what the next update built again
// (fonts, glyphs, caches) at a cost in processor time while downloads ran.
constexpr guint kWebProcessMemoryLimitMib = 512;

WebKitMemoryPressureSettings* web_process_memory_pressure() {
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebProcessMemoryLimitMib);
  webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
  return pressure;
}

}  // namespace

WebContext::WebContext(const std::filesystem::path& data_dir, PageBundle bundle) : bundle_(std::move(bundle)) {
  std::string data = (data_dir / "webview").string();
  std::string cache = (data_dir / "webview-cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitMemoryPressureSettings* pressure = web_process_memory_pressure();
  context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                             "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  std::string scheme(shell::kPageScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(context_, scheme.c_str(), &WebContext::serve, this, nullptr);
}

WebContext::~WebContext() {
  for (WebKitWebView* view : views_) g_object_weak_unref(G_OBJECT(view), &WebContext::forget_view, this);
  g_object_unref(context_);
}

WebKitWebView* WebContext::new_view(WebKitUserContentManager* content) const {
  WebKitWebView* related = views_.empty() ? nullptr : views_.front();
  auto* view = WEBKIT_WEB_VIEW(related != nullptr
      ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content, nullptr)
      : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content, nullptr));
  views_.push_back(view);
  g_object_weak_ref(G_OBJECT(view), &WebContext::forget_view, const_cast<WebContext*>(this));
  return view;
}

void WebContext::forget_view(gpointer self, GObject* view) {
  auto& views = static_cast<WebContext*>(self)->views_;
  std::erase(views, reinterpret_cast<WebKitWebView*>(view));
}

void WebContext::serve(WebKitURISchemeRequest* request, gpointer self) {
  auto* context = static_cast<WebContext*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto path = shell::page_path(uri ? uri : "");
  std::optional<Bytes> body = path ? context->bundle_.read(*path) : std::nullopt;
  if (!body) {
    static constexpr char kNotFound[] = "not found";
    Bytes text(g_bytes_new_static(kNotFound, sizeof kNotFound - 1));
    finish(request, text.get(), 404, "Not Found", "text/plain");
    return;
  }
  finish(request, body->get(), 200, "OK", shell::page_mime_type(*path));
}

}  // namespace nuvex::app::gtk
