#pragma once

#include "app/shell/reaction_windows.hpp"
#include "app/shell/window_manager.hpp"

namespace nuvex::app::shell {

// The window operations of the event reactions and the launch hand-off on the window manager.
class WindowManagerReactions final : public ReactionWindows {
 public:
  // The manager outlives this object.
  explicit WindowManagerReactions(WindowManager& manager) : manager_(manager) {}

  std::expected<void, std::string> open_kind_window(std::string_view kind, std::optional<std::string_view> id) override {
    return manager_.open_kind_window(kind, id);
  }
  void ensure_pulse() override { manager_.ensure_pulse(); }
  void show_main_window() override { manager_.show_main_window(); }
  std::size_t count_kind_windows(std::string_view kind) override { return manager_.count_kind_windows(kind); }
  bool window_showing(std::string_view label) override;
  void close_progress_window(std::string_view item_id) override { manager_.close_progress_window(item_id); }
  bool is_main_window_visible() override { return manager_.is_main_window_visible(); }
  std::optional<bool> is_main_window_minimized() override;
  bool any_window_focused() override;

 private:
  WindowManager& manager_;
};

}  // namespace nuvex::app::shell
