/*
 * Reads the light or dark preference once at start, then passes later changes to follow(). The
 * portal on the session bus is tried first; if it yields no number, its subscription is dropped
 * and the GNOME settings key is tried. With neither, the caller still gets a watch, whose source
 * stays "none". Both signal handlers hold the raw watch pointer, so the destructor disconnects
 * them before it releases the bus and the settings.
 */
#include "app/gtk/panel_theme_watch.hpp"

#include <optional>
#include <string_view>

#include "app/shell/panel_theme.hpp"

namespace nuvex::app::gtk {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kScheme = "color-scheme";

// The number inside however many variants wrap it (older portals answer Read with two).
std::optional<unsigned> scheme_number(GVariant* value) {
  // Takes its own reference, so the loop can release each layer while the caller's value stays
  // valid. A uint32 1 inside two variants takes two passes and gives 1; any other inner type gives
  // no number.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  std::optional<unsigned> number;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) number = g_variant_get_uint32(inner);
  g_variant_unref(inner);
  return number;
}

std::optional<unsigned> read_portal_scheme(GDBusConnection* bus) {
  GError* error = nullptr;
  // Blocks the calling thread for at most 2000 ms. A missing portal, an unknown setting and a
  // timeout all end as a null reply, which start() treats as a reason to try GNOME.
  GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, kSettings, "Read",
                                                g_variant_new("(ss)", kAppearance, kScheme), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
  g_clear_error(&error);
  if (!reply) return std::nullopt;
  GVariant* value = g_variant_get_child_value(reply, 0);
  auto number = scheme_number(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return number;
}

GSettings* gnome_interface_settings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  // Schema and key are looked up first because g_settings_new aborts the program when the schema
  // is not installed, and reading a key the schema lacks is fatal too. TRUE also searches the
  // parent schema sources.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (!schema) return nullptr;
  const bool has_key = g_settings_schema_has_key(schema, kScheme);
  g_settings_schema_unref(schema);
  return has_key ? g_settings_new("org.gnome.desktop.interface") : nullptr;
}

bool gnome_light(GSettings* settings) {
  gchar* scheme = g_settings_get_string(settings, kScheme);
  const bool light = shell::gnome_scheme_is_light(scheme ? scheme : "");
  g_free(scheme);
  return light;
}

}  // namespace

std::unique_ptr<PanelThemeWatch> PanelThemeWatch::start(std::function<void()> changed) {
  // The handlers below get watch.get(); moving the unique_ptr out to the caller leaves the object
  // at the same address, so that pointer stays good.
  std::unique_ptr<PanelThemeWatch> watch(new PanelThemeWatch(std::move(changed)));
  GError* error = nullptr;
  watch->bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  g_clear_error(&error);
  if (watch->bus_) {
    // Subscribed before the value is read: the bus takes the match before the read on the same
    // connection, so a change after the read always reaches the watch (read first, a change
    // between the two was lost).
    watch->subscription_ = g_dbus_connection_signal_subscribe(
        watch->bus_, kPortal, kSettings, "SettingChanged", kPortalPath, kAppearance, G_DBUS_SIGNAL_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
            gpointer self) {
          const gchar* space = nullptr;
          const gchar* key = nullptr;
          GVariant* value = nullptr;
          // g_variant_get needs a matching type, so a signal of another shape is left before
          // unpacking. The two strings are borrowed from parameters, while value is a new
          // reference that must be released below.
          if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
          g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
          // The subscription filters its first argument, the namespace, but not the key, so other
          // appearance settings arrive here as well.
          if (std::string_view(space) == kAppearance && std::string_view(key) == kScheme) {
            if (auto number = scheme_number(value)) {
              static_cast<PanelThemeWatch*>(self)->follow(shell::portal_scheme_is_light(*number));
            }
          }
          g_variant_unref(value);
        },
        watch.get(), nullptr);
    if (auto scheme = read_portal_scheme(watch->bus_)) {
      watch->source_ = "portal";
      shell::note_first_panel_theme(shell::portal_scheme_is_light(*scheme));
      return watch;
    }
    g_dbus_connection_signal_unsubscribe(watch->bus_, watch->subscription_);
    // Zero marks the subscription as gone, so the destructor does not remove it a second time. The
    // bus reference is kept until then.
    watch->subscription_ = 0;
  }
  if ((watch->gnome_ = gnome_interface_settings())) {
    watch->source_ = "gnome";
    shell::note_first_panel_theme(gnome_light(watch->gnome_));
    watch->gnome_handler_ = g_signal_connect(watch->gnome_, "changed::color-scheme",
                                             G_CALLBACK(+[](GSettings* settings, gchar*, gpointer self) {
                                               static_cast<PanelThemeWatch*>(self)->follow(gnome_light(settings));
                                             }),
                                             watch.get());
    return watch;
  }
  return watch;  // nothing to follow: the tray keeps the images it has
}

void PanelThemeWatch::follow(bool light) {
  // The flag is updated before the callback runs, so changed_ can already read the new value. A
  // signal for which note_panel_theme returns false ends here, and an empty callback is allowed.
  if (shell::note_panel_theme(light) && changed_) changed_();
}

PanelThemeWatch::~PanelThemeWatch() {
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  if (bus_) g_object_unref(bus_);
  if (gnome_handler_) g_signal_handler_disconnect(gnome_, gnome_handler_);
  if (gnome_) g_object_unref(gnome_);
}

}  // namespace nuvex::app::gtk
