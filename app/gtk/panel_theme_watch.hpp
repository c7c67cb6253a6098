#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

// Follows the desktop's light or dark preference for the tray: the desktop portal's appearance
// setting and its change signal, else GNOME's colour-scheme key, else dark without a watch.
namespace nuvex::app::gtk {

class PanelThemeWatch {
 public:
  // Reads the preference into the panel flag (main thread) and follows it on the main loop;
  // `changed` runs after each real change.
  static std::unique_ptr<PanelThemeWatch> start(std::function<void()> changed);
  ~PanelThemeWatch();
  PanelThemeWatch(const PanelThemeWatch&) = delete;
  PanelThemeWatch& operator=(const PanelThemeWatch&) = delete;

  // Where the preference comes from: "portal", "gnome" or "none".
  const char* source() const { return source_; }

 private:
  explicit PanelThemeWatch(std::function<void()> changed) : changed_(std::move(changed)) {}
  void follow(bool light);

  std::function<void()> changed_;
  const char* source_ = "none";
  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
  GSettings* gnome_ = nullptr;
  gulong gnome_handler_ = 0;
};

}  // namespace nuvex::app::gtk
