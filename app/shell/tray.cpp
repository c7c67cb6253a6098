/*
 * Builds the tray icon from one menu table and turns its clicks into calls on the Core, the
 * windows and the exit. The host calls back by entry id, and the Core is fetched anew for each
 * action, as it may not be registered yet. The icon exists only after a successful build, and the
 * methods that change it do nothing without it. Its image combines the shared panel theme flag
 * with the activity passed in.
 */
#include "app/shell/tray.hpp"

#include <array>
#include <fmt/format.h>

#include "app/shell/tray_flags.hpp"
#include "app/shell/ui_language.hpp"
#include "app/shell/window_manager.hpp"
#include "nuvex-base/json/parse.hpp"

namespace nuvex::app::shell {
namespace {

using Entry = host::TrayMenuEntry;

struct MenuLine {
  Entry::Kind kind;
  std::string_view id;
  std::string_view english;
};

// The order here is the order of the menu. The ids are matched again in on_menu_event, and
// "limiter" also in sync_limiter_check, so they have to change together; the English text is what
// translate_ui_text is given.
constexpr std::array<MenuLine, 12> kMenu{{
    {Entry::Kind::Item, "show", "Open VANDU"},
    {Entry::Kind::Item, "add", "Add URL…"},
    {Entry::Kind::Separator, "", ""},
    {Entry::Kind::Item, "pause_all", "Pause all"},
    {Entry::Kind::Item, "resume_all", "Resume all"},
    {Entry::Kind::Check, "limiter", "Speed limiter"},
    {Entry::Kind::Separator, "", ""},
    {Entry::Kind::Item, "mini", "Mini window"},
    {Entry::Kind::Item, "dropzone", "Drop zone"},
    {Entry::Kind::Separator, "", ""},
    {Entry::Kind::Item, "hide_tray", "Hide tray icon"},
    {Entry::Kind::Item, "quit", "Quit VANDU"},
}};

}  // namespace

std::string tray_speed_text(std::uint64_t bytes_per_second) {
  if (bytes_per_second < 1024) return fmt::format("{} B/s", bytes_per_second);
  static constexpr std::array<std::string_view, 3> units{"KB/s", "MB/s", "GB/s"};
  double value = static_cast<double>(bytes_per_second) / 1024.0;
  std::size_t unit = 0;
  // Stops at the last unit, so larger speeds keep growing in GB/s. 5242880 B/s starts as 5120.0 in
  // KB/s, is divided once more and gives "5.0 MB/s".
  while (value >= 1024.0 && unit + 1 < units.size()) {
    value /= 1024.0;
    ++unit;
  }
  return fmt::format("{:.1f} {}", value, units[unit]);
}

std::expected<std::shared_ptr<Tray>, std::string> Tray::build(TrayServices services) {
  auto tray = std::make_shared<Tray>(std::move(services));
  const auto core = tray->services_.core ? tray->services_.core() : nullptr;
  const auto settings = core ? core->settings() : core::settings::Settings{};

  host::TrayIconSetup setup;
  setup.id = std::string(kTrayId);
  for (const MenuLine& line : kMenu) {
    Entry entry{.kind = line.kind, .id = std::string(line.id), .text = translate_ui_text(line.english)};
    if (line.kind == Entry::Kind::Check) entry.checked = settings.downloads.speed_limiter_enabled;
    setup.menu.push_back(std::move(entry));
  }
  // Comes before the image is chosen, as that choice reads the flag this call sets.
  if (tray->services_.watch_panel_theme) tray->services_.watch_panel_theme();
  setup.image = host::tray_image_for(panel_is_light().load(), false);
  setup.tooltip = "VANDU";
  // The callbacks hold the Tray weakly: it owns the icon, so a strong pointer kept by the icon
  // would form a cycle and neither would be freed.
  const std::weak_ptr<Tray> weak = tray;
  setup.on_menu = [weak](std::string_view id) {
    if (auto self = weak.lock()) self->on_menu_event(id);
  };
  setup.on_activate = [weak] {
    if (auto self = weak.lock()) self->on_icon_activated();
  };
  auto icon = tray->services_.host->build_tray(std::move(setup));
  if (!icon) return std::unexpected(std::move(icon.error()));
  tray->icon_ = std::move(*icon);
  // Has to follow the storing of icon_, since set_hidden does nothing without it.
  if (settings.general.hide_tray_icon) tray->set_hidden(true);
  return tray;
}

void Tray::on_icon_activated() {
  if (services_.windows) services_.windows->show_main_window();
}

void Tray::on_menu_event(std::string_view id) {
  auto* windows = services_.windows;
  const auto core = services_.core ? services_.core() : nullptr;
  if (id == "show") {
    if (windows) windows->show_main_window();
  } else if (id == "add") {
    if (windows) (void)windows->open_kind_window("addurl", std::nullopt);
  } else if (id == "pause_all") {
    if (core) core->pause_all();
  } else if (id == "resume_all") {
    if (core) core->resume_all();
  } else if (id == "limiter") {
    if (core) (void)core->toggle_speed_limiter();
    // Reads the mark back from the settings, so it shows the real state whatever the toggle
    // returned.
    sync_limiter_check();
  } else if (id == "mini" || id == "dropzone") {
    if (windows) (void)windows->toggle_app_window(id);
  } else if (id == "hide_tray") {
    if (core) (void)core->update_settings(*json::parse(R"({"general":{"hideTrayIcon":true}})"));
    // The main window is brought up before the icon goes, so hiding the icon does not leave the
    // program without a visible main window.
    if (windows && !windows->is_main_window_visible()) windows->show_main_window();
    set_hidden(true);
  } else if (id == "quit") {
    if (services_.request_exit) services_.request_exit();
  }
}

void Tray::update_tooltip(std::uint64_t count, std::uint64_t speed, bool changed) {
  if (!icon_) return;
  if (count == 0) {
    icon_->set_tooltip(translate_ui_text("VANDU — idle"));
  } else {
    const std::string count_text = std::to_string(count);
    const std::string speed_text = tray_speed_text(speed);
    const UiTextParam params[] = {{"count", count_text}, {"speed", speed_text}};
    icon_->set_tooltip(translate_ui_text("VANDU — {count} downloading · {speed}", params));
  }
  // A new speed with downloads still running leaves the image alone; the shared flag and the image
  // move together when activity starts or ends.
  if (changed) {
    tray_shows_activity() = count > 0;
    set_icon(count > 0);
  }
}

void Tray::set_icon(bool active) {
  if (icon_) icon_->set_image(host::tray_image_for(panel_is_light().load(), active));
}

void Tray::set_hidden(bool hidden) {
  if (icon_) icon_->set_visible(!hidden);
}

void Tray::sync_limiter_check() {
  const auto core = services_.core ? services_.core() : nullptr;
  if (!icon_ || !core) return;
  icon_->set_checked("limiter", core->settings().downloads.speed_limiter_enabled);
}

void Tray::relabel_menu() {
  if (!icon_) return;
  for (const MenuLine& line : kMenu) {
    // Separators have no id or text to set.
    if (line.kind != Entry::Kind::Separator) icon_->set_item_text(line.id, translate_ui_text(line.english));
  }
}

bool Tray::shown_somewhere() const { return services_.host && services_.host->tray_is_shown_somewhere(); }

}  // namespace nuvex::app::shell
