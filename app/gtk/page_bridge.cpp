#include "app/gtk/page_bridge.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/commands/page_call.hpp"
#include "app/glib/posted_work.hpp"
#include "app/gtk/gl_renderer.hpp"
#include "app/gtk/view_drawing.hpp"
#include "app/shell/page_address.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"

namespace nuvex::app::gtk {
namespace {

constexpr std::string_view kLogTarget = "VANDU::windows";

// The page side of the bridge in a window; `__LABEL__` becomes the label and `__KEY__` the
// window's call key, as JSON strings. The key stays in this closure: every call carries it, and a
// frame the script never ran in (another origin's) cannot make a call the window takes.
constexpr std::string_view kPageScript = R"JS((() => {
  if (window.__VANDU__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vandu;
  const post = handler ? handler.postMessage.bind(handler) : null;
  const key = __KEY__;
  const handlers = new Map();
  const bridge = {
    label: __LABEL__,
    backdrop: __BACKDROP__,
    renderer: __RENDERER__,
    call(message) {
      if (!post) return Promise.reject(new Error('this page may not invoke commands'));
      const given = message !== null && typeof message === 'object' ? message : {};
      return post({ cmd: given.cmd, args: given.args, key });
    },
    listen(event, handler) {
      const entry = { handler };
      if (!handlers.has(event)) handlers.set(event, []);
      handlers.get(event).push(entry);
      return () => {
        const list = handlers.get(event);
        const at = list ? list.indexOf(entry) : -1;
        if (at >= 0) list.splice(at, 1);
      };
    },
    __emit(name, payloadText) {
      const list = handlers.get(name);
      if (!list || list.length === 0) return;
      const payload = JSON.parse(payloadText);
      for (const entry of list.slice()) {
        try { entry.handler(payload); } catch (error) { console.error(error); }
      }
    },
  };
  Object.defineProperty(window, '__VANDU__', { value: Object.freeze(bridge), writable: false, configurable: false });
})();
)JS";

constexpr const char* kEmitBody = "if (window.__VANDU__) window.__VANDU__.__emit(name, payload);";

// One call's reply until the main thread settles it; freed on the main thread (posted there after
// the loop has ended, it is never freed: the process ends first).
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, WebKitWebView* view)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {
    g_weak_ref_init(&view_, view);
  }
  ~PendingReply() {
    g_weak_ref_clear(&view_);
    g_object_unref(context_);
    webkit_script_message_reply_unref(reply_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(commands::Reply reply) {
    GObject* view = static_cast<GObject*>(g_weak_ref_get(&view_));
    if (!view) return;  // the window closed first: nobody waits for this reply
    g_object_unref(view);
    if (auto* error = std::get_if<commands::ErrorReply>(&reply)) {
      webkit_script_message_reply_return_error_message(reply_, error->text.c_str());
      return;
    }
    std::string text = commands::value_text(std::move(reply)).value_or("null");
    JSCValue* value = jsc_value_new_string(context_, text.c_str());  // JSON text holds no NUL
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  GWeakRef view_;
};

// Whether a posted message carries the window's call key, which only the bridge script holds.
bool carries_call_key(JSCValue* message, std::string_view key) {
  if (!message || !jsc_value_is_object(message)) return false;
  JSCValue* given = jsc_value_object_get_property(message, "key");
  bool same = false;
  if (given && jsc_value_is_string(given)) {
    gchar* text = jsc_value_to_string(given);
    same = text && std::string_view(text) == key;
    g_free(text);
  }
  if (given) g_object_unref(given);
  return same;
}

}  // namespace

std::string page_bridge_script(std::string_view label, bool backdrop, const std::optional<std::string>& renderer,
                               std::string_view key) {
  std::string script(kPageScript);
  constexpr std::string_view kLabel = "__LABEL__";
  script.replace(script.find(kLabel), kLabel.size(), json::quoted(label));
  constexpr std::string_view kKey = "__KEY__";
  script.replace(script.find(kKey), kKey.size(), json::quoted(key));
  constexpr std::string_view kBackdrop = "__BACKDROP__";
  script.replace(script.find(kBackdrop), kBackdrop.size(), backdrop ? "true" : "false");
  constexpr std::string_view kRenderer = "__RENDERER__";
  script.replace(script.find(kRenderer), kRenderer.size(), renderer ? json::quoted(*renderer) : std::string("null"));
  return script;
}

std::string new_call_key() {
  std::array<unsigned char, 16> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (errno != EINTR) std::abort();  // the kernel's random source is never unavailable
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0xf]);
  }
  return key;
}

void install_page_bridge(WebKitUserContentManager* content, std::string_view label, std::string_view key) {
  std::string source = page_bridge_script(label, views_composite(), views_gl_renderer(), key);
  // Only the program's own pages get the bridge (a page elsewhere in the window gets nothing).
  const std::string own_pages = std::string(shell::kPageOrigin) + "*";
  const gchar* const allow[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
}

bool shows_program_page(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && std::string_view(uri).starts_with(shell::kPageOrigin);
}

void take_page_call(const PageBridge& bridge, WebKitWebView* view, const std::string& label, std::string_view key,
                    JSCValue* message, WebKitScriptMessageReply* reply) {
  if (!shows_program_page(view)) {
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    log::warn(kLogTarget, "a page outside vandu://app/ may not invoke commands",
              {{"window", label}, {"url", log::redact_url(uri ? uri : "")}});
    webkit_script_message_reply_return_error_message(reply, std::string(kRefusedCallText).c_str());
    return;
  }
  if (!carries_call_key(message, key)) {
    log::warn(kLogTarget, "a frame that is not the program's page may not invoke commands", {{"window", label}});
    webkit_script_message_reply_return_error_message(reply, std::string(kRefusedCallText).c_str());
    return;
  }
  gchar* text = jsc_value_to_json(message, 0);
  auto parsed = json::parse(text ? std::string_view(text) : std::string_view("null"));
  g_free(text);
  auto call = parsed ? commands::read_page_call(*parsed)
                     : std::expected<commands::PageCall, std::string>(std::unexpected("bad call: " + parsed.error().message()));
  if (!call) {
    webkit_script_message_reply_return_error_message(reply, call.error().c_str());
    return;
  }
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), view);
  // Settled on this thread through the main loop itself, never through the host: a command may
  // answer after the host has gone (while the program ends), and the loop outlives it.
  const std::thread::id main = std::this_thread::get_id();
  commands::ReplyChannel channel([main, pending = std::move(pending)](commands::Reply answer) mutable {
    auto settle = [pending = std::move(pending), answer = std::move(answer)]() mutable {
      pending->answer(std::move(answer));
      pending.reset();
    };
    if (std::this_thread::get_id() == main) {
      settle();
    } else {
      glib::post_to_main_loop(std::move(settle));
    }
  });
  commands::start_page_call(std::move(*call), label, bridge.app, std::move(channel));
}

void deliver_page_event(WebKitWebView* view, const std::string& name, const std::string& payload) {
  if (!shows_program_page(view)) return;  // a page that is not the program's hears nothing
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr) ||
      !g_utf8_validate(payload.data(), static_cast<gssize>(payload.size()), nullptr)) {
    log::warn(kLogTarget, "an event that is not UTF-8 was dropped", {{"event", name}});
    return;
  }
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert_value(&args, "name", g_variant_new_string(name.c_str()));
  g_variant_dict_insert_value(&args, "payload", g_variant_new_string(payload.c_str()));
  webkit_web_view_call_async_javascript_function(
      view, kEmitBody, -1, g_variant_dict_end(&args), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);  // a page that is gone or not listening: nothing to do
      },
      nullptr);
}

}  // namespace nuvex::app::gtk
