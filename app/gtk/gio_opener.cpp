#include "app/gtk/gio_opener.hpp"

#include <gio/gio.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"

namespace nuvex::app::gtk {

void GioOpener::open_url(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    log::warn("VANDU::windows", "cannot open link", {{"url", log::redact_url(url)}, {"error", error ? error->message : "unknown"}});
    if (error) g_error_free(error);
  }
}

}  // namespace nuvex::app::gtk
