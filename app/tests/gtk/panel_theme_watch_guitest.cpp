/*
 * Runs a small settings service on D-Bus and checks that the theme watch takes its first value
 * from it, then follows its change signals and asks for a redraw only when the panel turns light
 * or dark. The service's constructor returns once its thread has set up the connection, the object
 * and the name request, so the watch can be started right after it. From then on the test's thread
 * sends signals through the service's connection, and spins its own main loop until the watch has
 * reacted.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/gtk/panel_theme_watch.hpp"
#include "app/shell/tray_flags.hpp"
#include "app/tests/gtk/support/main_loop.hpp"
#include "nuvex-base/log/memory_sink.hpp"

// The panel's theme from a stand-in desktop portal on the test's own session bus, served from a
// thread of its own (the watch reads it with a blocking call from the main thread).
namespace nuvex::app::gtk {
namespace {

using testing::spin_until;

// GDBus checks incoming calls against this description, so the handler is reached only for a Read
// with two string arguments.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

// The serving thread fills in the context, loop and connection before it sets `ready_`. The other
// thread touches them only after seeing that flag, so they need no lock.
class StandInPortal {
 public:
  // The thread starts in the body, when every member has its initial value. Started from the
  // initialiser list, it could run before the members declared after it were set up.
  explicit StandInPortal(unsigned scheme) : scheme_(scheme) {
    thread_ = std::thread([this] { serve(); });
    while (!ready_.load()) std::this_thread::yield();
  }
  // The quit is queued on the loop's own context, so it also works if the loop has not begun
  // running yet: it waits there and is handled first thing. The join keeps the members alive until
  // the thread has finished with them.
  ~StandInPortal() {
    g_main_context_invoke(context_, +[](gpointer loop) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, loop_);
    thread_.join();
  }

  // Sends SettingChanged for `space`/`key` with a scheme number.
  void announce(const char* space, const char* key, unsigned scheme) {
    GError* error = nullptr;
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                  "SettingChanged",
                                  g_variant_new("(ssv)", space, key, g_variant_new_uint32(scheme)), &error);
    // Flushing sends the signal out before the call returns. Signals from one connection arrive in
    // the order they were sent, which the test relies on.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    g_clear_error(&error);
  }

 private:
  void serve() {
    context_ = g_main_context_new();
    // GDBus delivers calls on the context that was the thread's default when the object was
    // registered. With this context pushed first, they are answered here even while the main
    // thread is blocked in its own read.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A private connection keeps the service apart from the process's shared session bus
    // connection.
    bus_ = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
            GDBusMethodInvocation* invocation, gpointer self) {
          // The answer is the same for any namespace and key: a variant holding a variant holding
          // the number, so a reader has to unwrap it twice.
          const unsigned scheme = static_cast<StandInPortal*>(self)->scheme_;
          // As older portals answer: the value wrapped once more.
          g_dbus_method_invocation_return_value(
              invocation, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(scheme))));
        },
        nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // The name is requested after the object is registered, so a caller that finds the name also
    // finds the object. The call blocks, and `ready_` is set only after it.
    GVariant* owned = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
    ready_ = true;
    g_main_loop_run(loop_);
    g_object_unref(bus_);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  unsigned scheme_;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
};

// Scheme 2 counts as light and 1 as dark. The flag starts as false, so finding it true after the
// start shows that the portal's 2 was applied. The watch is declared last and so goes first,
// before the counter its callback uses and before the portal.
TEST(PanelThemeWatch, FollowsThePortalAndRedrawsOnlyOnARealChange) {
  log::CapturedLog log;
  shell::panel_is_light() = false;
  StandInPortal portal(2);
  int redraws = 0;
  auto watch = PanelThemeWatch::start([&] { ++redraws; });
  EXPECT_STREQ(watch->source(), "portal");
  EXPECT_TRUE(shell::panel_is_light());
  EXPECT_TRUE(log.contains("taskbar: light"));

  // Of these three signals only the last may redraw: the count stays at 0 for the first two,
  // becomes 1 when the theme turns dark, and 2 when the later signal turns it light again.
  portal.announce("org.freedesktop.appearance", "accent-color", 1);  // another value of the namespace
  portal.announce("org.freedesktop.appearance", "color-scheme", 2);  // the same theme again
  portal.announce("org.freedesktop.appearance", "color-scheme", 1);
  ASSERT_TRUE(spin_until([&] { return redraws == 1; }));
  EXPECT_FALSE(shell::panel_is_light());
  EXPECT_TRUE(log.contains("taskbar: now dark"));
  portal.announce("org.freedesktop.appearance", "color-scheme", 2);
  ASSERT_TRUE(spin_until([&] { return redraws == 2; }));
  EXPECT_TRUE(shell::panel_is_light());
  // The flag is shared by the whole process, so it is put back for tests that run afterwards.
  shell::panel_is_light() = false;
}

}  // namespace
}  // namespace nuvex::app::gtk
