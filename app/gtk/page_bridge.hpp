#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/commands/app_handle.hpp"
#include "app/commands/reply.hpp"
#include "app/host/page_events.hpp"

// The web view's side of the page bridge: the script that gives a page `window.__VANDU__`, the
// script-message handler "vandu" that takes its calls, and the delivery of events to it.
namespace nuvex::app::gtk {

// What the pages of the windows the host builds reach: the commands and the events.
struct PageBridge {
  std::shared_ptr<commands::AppHandle> app;
  host::PageEvents* events = nullptr;
};

// The name of the script-message handler the pages post to.
inline constexpr const char* kMessageHandler = "vandu";
// The refusal a page outside vandu://app/ gets.
inline constexpr std::string_view kRefusedCallText = "this page may not invoke commands";

// The document-start script of a window: installs window.__VANDU__ with the window's label,
// whether its view draws backdrop filters, the display's GL renderer (null when unknown), and
// `call({cmd, args})`, which posts the call with the window's call key.
std::string page_bridge_script(std::string_view label, bool backdrop, const std::optional<std::string>& renderer,
                               std::string_view key);

// A window's call key: 128 random bits as hex, made once per window.
std::string new_call_key();

// Gives the view's user content manager the page script, for the top frame of the program's own
// pages (vandu://app/) only, and the handler; the handler's calls go to `take_page_call`.
void install_page_bridge(WebKitUserContentManager* content, std::string_view label, std::string_view key);

// Whether the view shows one of the program's own pages (vandu://app/).
bool shows_program_page(WebKitWebView* view);

// Takes one page call posted by the view: refuses it (warn) unless the view shows vandu://app/
// and the call carries the window's key (so it came through the bridge script of the program's
// page, not from a frame of another origin); reads `{cmd, args}` and starts it; the reply is
// settled on the main thread (the one that takes the call, which runs the default main loop),
// once, and dropped when the view is gone by then. Nothing of the settling goes through the host,
// which may be gone before the command answers.
void take_page_call(const PageBridge& bridge, WebKitWebView* view, const std::string& label, std::string_view key,
                    JSCValue* message, WebKitScriptMessageReply* reply);

// Calls the page's `__VANDU__.__emit(name, payload)` (main thread) while the view shows one of the
// program's pages, else drops the event; the result is dropped.
void deliver_page_event(WebKitWebView* view, const std::string& name, const std::string& payload);

}  // namespace nuvex::app::gtk
