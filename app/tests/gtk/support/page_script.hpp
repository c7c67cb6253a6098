#pragma once

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <string>

#include "support/main_loop.hpp"

// Scripts run in a test window's page, their result as text ("error: ..." when it failed).
namespace nuvex::app::gtk::testing {

namespace detail {

struct ScriptOutcome {
  bool done = false;
  std::string text;
};

template <JSCValue* (*Finish)(WebKitWebView*, GAsyncResult*, GError**)>
void take_outcome(GObject* view, GAsyncResult* result, gpointer data) {
  auto* out = static_cast<ScriptOutcome*>(data);
  GError* error = nullptr;
  JSCValue* value = Finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) {
    gchar* text = jsc_value_to_string(value);
    out->text = text;
    g_free(text);
    g_object_unref(value);
  } else {
    out->text = std::string("error: ") + (error ? error->message : "?");
    if (error) g_error_free(error);
  }
  out->done = true;
}

}  // namespace detail

// The value of an expression.
inline std::string evaluate(WebKitWebView* view, const std::string& script) {
  detail::ScriptOutcome outcome;
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      &detail::take_outcome<&webkit_web_view_evaluate_javascript_finish>, &outcome);
  spin_until([&] { return outcome.done; });
  return outcome.text;
}

// The value of an expression once the page has loaded ("error: ..." when it never does).
inline std::string evaluate_loaded(WebKitWebView* view, const std::string& script) {
  if (!spin_until([&] { return !webkit_web_view_is_loading(view); })) return "error: the page did not load";
  return evaluate(view, script);
}

// The value of an async function body (a promise is awaited).
inline std::string run_async(WebKitWebView* view, const std::string& body) {
  detail::ScriptOutcome outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      &detail::take_outcome<&webkit_web_view_call_async_javascript_function_finish>, &outcome);
  spin_until([&] { return outcome.done; });
  return outcome.text;
}

// Whether the expression is true in the page now (false while it cannot be evaluated).
inline bool holds(WebKitWebView* view, const std::string& expression) {
  struct Outcome {
    bool done = false;
    bool value = false;
  } outcome;
  const std::string script = "!!(" + expression + ")";
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value) {
          out->value = jsc_value_to_boolean(value);
          g_object_unref(value);
        }
        out->done = true;
      },
      &outcome);
  spin_until([&] { return outcome.done; });
  return outcome.value;
}

// Waits until the expression holds, asking again every 20 ms (a page at rest sends no event).
inline bool wait_for(WebKitWebView* view, const std::string& expression,
                     std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const bool held = spin_until([&] { return holds(view, expression); }, limit);
  g_source_remove(tick);
  return held;
}

}  // namespace nuvex::app::gtk::testing
