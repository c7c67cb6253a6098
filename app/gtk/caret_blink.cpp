/*
 * Decides whether the desktop's caret setting suits the web views and, if not, overwrites it in
 * the default GtkSettings.
 */
#include "app/gtk/caret_blink.hpp"

#include <gtk/gtk.h>

#include "app/shell/log_target.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::gtk {

std::optional<CaretBlink> caret_blink_for_views(bool draw_in_software, CaretBlink desktop) {
  // Hardware drawing with {true, 1200} keeps the desktop's setting; {false, 1200} becomes {true,
  // 715827882}.
  if (!draw_in_software && desktop.blink) return std::nullopt;
  return CaretBlink{.blink = true, .time_ms = kSteadyCaretCycleMs};
}

void settle_caret_blink(bool draw_in_software) {
  GtkSettings* settings = gtk_settings_get_default();
  // GTK has no default settings without a default display.
  if (!settings) return;
  gboolean blink = TRUE;
  gint time_ms = 1200;
  // GLib writes through these pointers, so their types must match the properties' gboolean and
  // gint.
  g_object_get(settings, "gtk-cursor-blink", &blink, "gtk-cursor-blink-time", &time_ms, nullptr);
  auto given = caret_blink_for_views(draw_in_software, {.blink = blink != FALSE, .time_ms = time_ms});
  if (!given) return;
  g_object_set(settings, "gtk-cursor-blink", gboolean(given->blink), "gtk-cursor-blink-time", given->time_ms, nullptr);
  log::info(shell::kWindowsTarget, "the text caret is kept steady",
            {{"reason", draw_in_software ? "the views draw in software" : "the desktop asks for no blinking"}});
}

}  // namespace nuvex::app::gtk
