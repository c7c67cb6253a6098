#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The tray icon as the shell's logic sees it: one icon with a menu of plain items, one check item
// and separators, an image chosen from four, a tooltip and a visibility.
namespace nuvex::app::host {

// The four images: a box outline drawn for a light or a dark panel, idle or with the download badge.
enum class TrayImage { IdleForLightPanel, ActiveForLightPanel, IdleForDarkPanel, ActiveForDarkPanel };

constexpr TrayImage tray_image_for(bool light_panel, bool active) {
  if (light_panel) return active ? TrayImage::ActiveForLightPanel : TrayImage::IdleForLightPanel;
  return active ? TrayImage::ActiveForDarkPanel : TrayImage::IdleForDarkPanel;
}

struct TrayMenuEntry {
  enum class Kind { Item, Check, Separator };
  Kind kind = Kind::Item;
  std::string id;
  std::string text;
  bool checked = false;
};

struct TrayIconSetup {
  std::string id;
  std::vector<TrayMenuEntry> menu;
  TrayImage image = TrayImage::IdleForDarkPanel;
  std::string tooltip;
  // The chosen entry's id; called on the main thread.
  std::function<void(std::string_view id)> on_menu;
  // The icon's own activation (a click where the panel reports one); called on the main thread.
  std::function<void()> on_activate;
};

// A built tray icon. Every call may come from any thread; the form hands it to its main thread.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual void set_image(TrayImage image) = 0;
  virtual void set_tooltip(const std::string& text) = 0;
  virtual void set_visible(bool visible) = 0;
  virtual void set_item_text(std::string_view id, const std::string& text) = 0;
  virtual void set_checked(std::string_view id, bool checked) = 0;
};

class TrayHost {
 public:
  virtual ~TrayHost() = default;
  virtual std::expected<std::shared_ptr<TrayIcon>, std::string> build_tray(TrayIconSetup setup) = 0;
  // Whether a panel shows tray icons at all (on Linux: a status-notifier watcher on the session
  // bus). Without one the icon is built but nobody sees it.
  virtual bool tray_is_shown_somewhere() const = 0;
};

}  // namespace nuvex::app::host
