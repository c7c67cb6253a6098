#pragma once

#include <filesystem>

#include "app/host/main_thread.hpp"
#include "app/host/tray_icon.hpp"

// The tray on a status-notifier panel (AppIndicator): the panel has no left click and no tooltip,
// so the first menu entry stays the way in, a middle click runs it, and the title carries the
// tooltip's text. Hiding is the passive status.
namespace nuvex::app::gtk {

class IndicatorTrayHost final : public host::TrayHost {
 public:
  // `images` is where the four images are written for the panel to read.
  IndicatorTrayHost(host::MainThread& main, std::filesystem::path images) : main_(main), images_(std::move(images)) {}

  // Builds on the main thread.
  std::expected<std::shared_ptr<host::TrayIcon>, std::string> build_tray(host::TrayIconSetup setup) override;
  // A status-notifier watcher owns its name on the session bus.
  bool tray_is_shown_somewhere() const override;

 private:
  host::MainThread& main_;
  std::filesystem::path images_;
};

}  // namespace nuvex::app::gtk
