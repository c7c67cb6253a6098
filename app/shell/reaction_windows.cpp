#include "app/shell/reaction_windows.hpp"

namespace nuvex::app::shell {

namespace {

class NoWindows final : public ReactionWindows {
 public:
  std::expected<void, std::string> open_kind_window(std::string_view, std::optional<std::string_view>) override {
    return std::unexpected(std::string("no windows"));
  }
  void ensure_pulse() override {}
  void show_main_window() override {}
  std::size_t count_kind_windows(std::string_view) override { return 0; }
  bool window_showing(std::string_view) override { return false; }
  void close_progress_window(std::string_view) override {}
  bool is_main_window_visible() override { return false; }
  std::optional<bool> is_main_window_minimized() override { return std::nullopt; }
  bool any_window_focused() override { return false; }
};

}  // namespace

ReactionWindows& no_reaction_windows() {
  static NoWindows windows;
  return windows;
}

}  // namespace nuvex::app::shell
