#include "app/gtk/web_context.hpp"

#include <string>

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

// The web processes' memory pressure: from this much a process frees its caches and collects its
// garbage when polled (at a third of it gently, at half of it hard); none is ever killed. A window
// of the program holds well under it idle (its page and its list of downloads).
constexpr guint kWebProcessMemoryLimitMib = 256;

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

WebContext::~WebContext() { g_object_unref(context_); }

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
