#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/gtk/page_bundle.hpp"

namespace nuvex::app::gtk {

// The one web context of the process: local storage and caches kept under the data folder
// (shared by every window), and the scheme "vandu" (secure, CORS-enabled) serving
// vandu://app/<path> from the page bundle with its MIME type and the pages' content policy;
// anything else is 404. Every window's view shares one web process: a new view is made related
// to a view of the context that is still alive (one engine, one copy of the pages' compiled
// script, for all windows). Main thread only.
class WebContext {
 public:
  WebContext(const std::filesystem::path& data_dir, PageBundle bundle);
  ~WebContext();
  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

  WebKitWebContext* get() const { return context_; }

  // A new web view of this context with `content` as its user content manager, in the web process
  // of the views already there (a process of its own for the first, or once all have gone).
  WebKitWebView* new_view(WebKitUserContentManager* content) const;

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static void forget_view(gpointer self, GObject* view);

  PageBundle bundle_;
  WebKitWebContext* context_ = nullptr;
  // The views alive, held weakly: each leaves the list as it is finalized.
  mutable std::vector<WebKitWebView*> views_;
};

}  // namespace nuvex::app::gtk
