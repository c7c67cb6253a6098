/*
 * Learns the GL renderer's name from a short-lived context on the root window. The first result is
 * cached for the process, and the views' variant asks for it only while they composite.
 */
#include "app/gtk/gl_renderer.hpp"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include "app/gtk/view_drawing.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::gtk {
namespace {

constexpr std::string_view kGlLogTarget = "VANDU::windows";

std::optional<std::string> read_gl_renderer() {
  GdkWindow* root = gdk_get_default_root_window();
  if (!root) return std::nullopt;
  GError* error = nullptr;
  GdkGLContext* context = gdk_window_create_gl_context(root, &error);
  // Creating and realizing share one error, so a failure of either ends in the same log line
  // below.
  if (context && !gdk_gl_context_realize(context, &error)) {
    g_object_unref(context);
    context = nullptr;
  }
  if (!context) {
    log::info(kGlLogTarget, "the display offers no GL context", {{"error", error ? error->message : ""}});
    if (error) g_error_free(error);
    return std::nullopt;
  }
  gdk_gl_context_make_current(context);
  // Needs a current context; the string belongs to GL, so it is copied before the context is
  // cleared.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::optional<std::string> renderer;
  if (name && *name) renderer = name;
  gdk_gl_context_clear_current();
  g_object_unref(context);
  log::info(kGlLogTarget, "the display's GL renderer", {{"renderer", renderer.value_or("")}});
  return renderer;
}

}  // namespace

std::optional<std::string> display_gl_renderer() {
  // An empty result is kept too, so a failed probe is not repeated.
  static const std::optional<std::string> renderer = read_gl_renderer();
  return renderer;
}

std::optional<std::string> views_gl_renderer() { return views_composite() ? display_gl_renderer() : std::nullopt; }

}  // namespace nuvex::app::gtk
