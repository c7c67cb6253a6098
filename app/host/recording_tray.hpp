/*
 * Keeps a tray's image, tooltip, menu and visibility in memory and counts updates sent to it. The
 * host makes an icon from its setup and keeps a shared pointer to it, so a test can read the state
 * back or fire the menu and activation callbacks itself. One mutex guards the icon's changing
 * state.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app/host/tray_icon.hpp"

// A tray that only records what it was told, for tests without a panel.
namespace nuvex::app::host {

class RecordingTrayIcon final : public TrayIcon {
  // The getters' lambdas return by value, so what they hand out is a copy made under the lock. The
  // mutex is not recursive: `f` must not call another locking method.
  template <typename F>
  auto locked(F f) const -> decltype(f()) {
    std::lock_guard lock(mutex_);
    return f();
  }

 public:
  explicit RecordingTrayIcon(TrayIconSetup setup) : setup_(std::move(setup)) {}

  void set_image(TrayImage image) override {
    std::lock_guard lock(mutex_);
    setup_.image = image;
    ++image_sets_;
  }
  void set_tooltip(const std::string& text) override {
    std::lock_guard lock(mutex_);
    setup_.tooltip = text;
    ++tooltip_sets_;
  }
  void set_visible(bool visible) override {
    std::lock_guard lock(mutex_);
    visible_ = visible;
  }
  void set_item_text(std::string_view id, const std::string& text) override {
    std::lock_guard lock(mutex_);
    if (auto* entry = find(id)) entry->text = text;
    // Counted even when no entry has this id: the number tells of calls, not of changed texts.
    ++relabels_;
  }
  void set_checked(std::string_view id, bool checked) override {
    std::lock_guard lock(mutex_);
    if (auto* entry = find(id)) entry->checked = checked;
  }

  // What a user would see and choose.
  TrayImage image() const { return locked([&] { return setup_.image; }); }
  std::string tooltip() const { return locked([&] { return setup_.tooltip; }); }
  bool visible() const { return locked([&] { return visible_; }); }
  std::vector<TrayMenuEntry> menu() const { return locked([&] { return setup_.menu; }); }
  int image_sets() const { return locked([&] { return image_sets_; }); }
  int tooltip_sets() const { return locked([&] { return tooltip_sets_; }); }
  int relabels() const { return locked([&] { return relabels_; }); }
  // Runs without the lock, so the handler may call the setters; the id is passed on without being
  // looked up in the menu.
  void choose(std::string_view id) const { setup_.on_menu(id); }
  void activate() const { setup_.on_activate(); }

 private:
  // The caller holds the lock.
  TrayMenuEntry* find(std::string_view id) {
    auto it = std::find_if(setup_.menu.begin(), setup_.menu.end(), [&](const TrayMenuEntry& e) { return e.id == id; });
    return it == setup_.menu.end() ? nullptr : &*it;
  }

  mutable std::mutex mutex_;  // "recording tray lock"
  TrayIconSetup setup_;
  bool visible_ = true;
  int image_sets_ = 0;
  int tooltip_sets_ = 0;
  int relabels_ = 0;
};

class RecordingTrayHost final : public TrayHost {
 public:
  std::expected<std::shared_ptr<TrayIcon>, std::string> build_tray(TrayIconSetup setup) override {
    // An empty text means success; a refusal leaves `icon` at the last tray built.
    if (!fail_with.empty()) return std::unexpected(fail_with);
    icon = std::make_shared<RecordingTrayIcon>(std::move(setup));
    return icon;
  }
  bool tray_is_shown_somewhere() const override { return shown_somewhere; }

  std::shared_ptr<RecordingTrayIcon> icon;
  std::string fail_with;
  bool shown_somewhere = true;
};

}  // namespace nuvex::app::host
