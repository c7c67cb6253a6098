/*
 * Asks for the power profiles proxy without blocking, then answers battery_saver() from the
 * property the proxy has cached, with no bus round trip. Until the proxy arrives, or if it never
 * does, the answer is false.
 */
#include "app/gtk/power_saver_watch.hpp"

#include <cstring>

#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::gtk {

std::shared_ptr<PowerSaverWatch> PowerSaverWatch::start() {
  std::shared_ptr<PowerSaverWatch> watch(new PowerSaverWatch);
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, "net.hadess.PowerProfiles",
                           "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles", watch->cancellable_, &on_proxy,
                           watch.get());
  return watch;
}

// The watch outlives the request or cancels it first, so `self` is alive unless cancelled.
void PowerSaverWatch::on_proxy(GObject*, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
  if (!proxy) {
    // Cancellation is the expected end when the watch goes first, so it is not logged. This path
    // must not touch self, which may be destroyed by then.
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!cancelled) log::debug("VANDU", std::string("no power profiles: ") + error->message);
    g_error_free(error);
    return;
  }
  static_cast<PowerSaverWatch*>(self)->proxy_.store(proxy);
}

PowerSaverWatch::~PowerSaverWatch() {
  // Cancelled before anything is released, so a request still pending finishes with an error and
  // on_proxy returns without using the watch.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (GDBusProxy* proxy = proxy_.exchange(nullptr)) g_object_unref(proxy);
}

bool PowerSaverWatch::battery_saver() const {
  GDBusProxy* proxy = proxy_.load();
  if (!proxy) return false;
  GVariant* profile = g_dbus_proxy_get_cached_property(proxy, "ActiveProfile");
  // No cached value, for example when the service is not running, counts as not saving.
  if (!profile) return false;
  bool saver = g_variant_is_of_type(profile, G_VARIANT_TYPE_STRING) &&
               std::strcmp(g_variant_get_string(profile, nullptr), "power-saver") == 0;
  g_variant_unref(profile);
  return saver;
}

}  // namespace nuvex::app::gtk
