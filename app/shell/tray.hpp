#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/host/tray_icon.hpp"
#include "nuvex-core/manager/core/core.hpp"

// The tray icon "nuvex-tray": its menu, its tooltip with the running downloads and their speed,
// its image following the panel's theme and the activity, its visibility. Every text goes through
// the native texts in the pages' language.
namespace nuvex::app::shell {

class WindowManager;

inline constexpr std::string_view kTrayId = "nuvex-tray";

struct TrayServices {
  host::TrayHost* host = nullptr;
  WindowManager* windows = nullptr;
  // The registered Core; none before setup placed it (menu actions on it then do nothing).
  std::function<std::shared_ptr<core::manager::core::Core>()> core;
  // Starts the one exit and returns at once.
  std::function<void()> request_exit;
  // Reads the panel's theme into `panel_is_light()` and keeps following it; runs once, before the
  // icon is built.
  std::function<void()> watch_panel_theme;
};

class Tray : public std::enable_shared_from_this<Tray> {
 public:
  // Builds the menu's twelve entries, the icon with the idle image of the panel's theme and the
  // tooltip "VANDU", hidden when the settings say so. A failure of the host is returned.
  static std::expected<std::shared_ptr<Tray>, std::string> build(TrayServices services);

  void on_menu_event(std::string_view id);
  void on_icon_activated();
  // The tooltip for `count` running downloads at `speed` bytes per second; when `changed` (the
  // activity began or ended) also the image.
  void update_tooltip(std::uint64_t count, std::uint64_t speed, bool changed);
  // The image for the panel's theme and `active`.
  void set_icon(bool active);
  void set_hidden(bool hidden);
  // The limiter's check mark from the current settings.
  void sync_limiter_check();
  // Every entry's text in the current language (the tooltip follows at its next refresh).
  void relabel_menu();
  // Whether a panel shows the icon; without one setup must not count on the tray.
  bool shown_somewhere() const;

  explicit Tray(TrayServices services) : services_(std::move(services)) {}

 private:
  TrayServices services_;
  std::shared_ptr<host::TrayIcon> icon_;
};

// The speed as the tooltip writes it: "512 B/s", "1.5 KB/s", "5.0 MB/s", at most "GB/s".
std::string tray_speed_text(std::uint64_t bytes_per_second);

}  // namespace nuvex::app::shell
