/*
 * Maps the shell's theme onto GTK's application-wide dark-theme preference, keeping the value
 * found on the first successful call as the fallback.
 */
#include "app/gtk/window_theme.hpp"

#include <gtk/gtk.h>

#include <optional>

#include "app/shell/panel_theme.hpp"

namespace nuvex::app::gtk {

void apply_window_theme(bool /*material*/, core::settings::Theme theme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // The desktop's own wish, read before the first change.
  static const gboolean desktop_wish = [settings] {
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark;
  }();
  const std::optional<bool> dark = shell::prefers_dark_theme(theme);
  // With no value from the theme, the saved wish goes back; reading the property again here would
  // return what an earlier call wrote.
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? gboolean(*dark) : desktop_wish, nullptr);
}

}  // namespace nuvex::app::gtk
