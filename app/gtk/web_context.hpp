#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>

#include "app/gtk/page_bundle.hpp"

namespace nuvex::app::gtk {

// The one web context of the process: local storage and caches kept under the data folder
// (shared by every window), and the scheme "vandu" (secure, CORS-enabled) serving
// vandu://app/<path> from the page bundle with its MIME type and the pages' content policy;
// anything else is 404. Main thread only.
class WebContext {
 public:
  WebContext(const std::filesystem::path& data_dir, PageBundle bundle);
  ~WebContext();
  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

  WebKitWebContext* get() const { return context_; }

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);

  PageBundle bundle_;
  WebKitWebContext* context_ = nullptr;
};

}  // namespace nuvex::app::gtk
