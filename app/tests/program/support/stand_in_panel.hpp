#pragma once

#include <gio/gio.h>

namespace nuvex::app::testing {

// Owns the panel's status-notifier name on the session bus for its life, as a desktop panel does.
class StandInPanel {
 public:
  StandInPanel() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 0u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
  }
  ~StandInPanel() { g_object_unref(bus_); }

 private:
  GDBusConnection* bus_ = nullptr;
};

}  // namespace nuvex::app::testing
