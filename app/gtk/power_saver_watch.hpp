#pragma once

#include <gio/gio.h>

#include <atomic>
#include <memory>

// Whether the system's battery saver is on: power-profiles-daemon's `ActiveProfile` is
// "power-saver". Read from a D-Bus proxy's cached property, which the bus keeps current, never by
// a call per question; false while there is no daemon (or no system bus).
namespace nuvex::app::gtk {

class PowerSaverWatch {
 public:
  // Starts making the proxy on the system bus (asynchronously, on the main context).
  static std::shared_ptr<PowerSaverWatch> start();
  ~PowerSaverWatch();
  PowerSaverWatch(const PowerSaverWatch&) = delete;
  PowerSaverWatch& operator=(const PowerSaverWatch&) = delete;

  bool battery_saver() const;

 private:
  PowerSaverWatch() = default;
  static void on_proxy(GObject* source, GAsyncResult* result, gpointer self);

  GCancellable* cancellable_ = g_cancellable_new();
  std::atomic<GDBusProxy*> proxy_{nullptr};
};

}  // namespace nuvex::app::gtk
