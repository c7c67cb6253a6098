#pragma once

#include <gio/gio.h>

#include <cstdlib>
#include <thread>

namespace nuvex::app::testing {

// Owns the panel's status-notifier name on the session bus for its life, as a desktop panel does,
// and answers at its watcher's object as a panel does: it takes every item that registers. (A
// name without the object sends the indicator library down its road for desktops without a
// panel, a status icon, which no desktop with a panel takes.) The object answers on a thread of
// its own, since the test's thread does not turn a main loop while it waits for the program.
class StandInPanel {
 public:
  StandInPanel() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus_) std::abort();
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // The object's calls go to the context that is the thread's default where it is registered.
    g_main_context_push_thread_default(context_);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    if (!node) std::abort();
    static const GDBusInterfaceVTable vtable{&on_call, &on_property, nullptr, {}};
    object_ = g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                                nullptr, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
    if (object_ == 0) std::abort();
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 0u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    answering_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
  }
  StandInPanel(const StandInPanel&) = delete;
  StandInPanel& operator=(const StandInPanel&) = delete;
  ~StandInPanel() {
    // Queued on the answering thread's loop, so it ends the loop even when it has not begun yet.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(quit, +[](gpointer loop) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, loop_, nullptr);
    g_source_attach(quit, context_);
    g_source_unref(quit);
    answering_.join();
    g_dbus_connection_unregister_object(bus_, object_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    g_object_unref(bus_);
  }

 private:
  static constexpr const char* kWatcherXml =
      "<node><interface name='org.kde.StatusNotifierWatcher'>"
      "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
      "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
      "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
      "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
      "<property name='ProtocolVersion' type='i' access='read'/>"
      "</interface></node>";

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                      GDBusMethodInvocation* invocation, gpointer) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                               GError**, gpointer) {
    if (g_str_equal(name, "IsStatusNotifierHostRegistered")) return g_variant_new_boolean(TRUE);
    if (g_str_equal(name, "ProtocolVersion")) return g_variant_new_int32(0);
    return g_variant_new_strv(nullptr, 0);
  }

  GDBusConnection* bus_ = nullptr;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  guint object_ = 0;
  std::thread answering_;
};

}  // namespace nuvex::app::testing
