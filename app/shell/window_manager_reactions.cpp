/*
 * Answers questions about open windows by looking each one up by label in the manager's host at
 * the moment of the call; nothing is cached, and a failed query counts as not showing or not
 * focused.
 */
#include "app/shell/window_manager_reactions.hpp"

namespace nuvex::app::shell {

std::optional<bool> WindowManagerReactions::is_main_window_minimized() {
  auto main = manager_.host().window("main");
  if (!main) return std::nullopt;
  return main->minimized();
}

bool WindowManagerReactions::window_showing(std::string_view label) {
  auto window = manager_.host().window(label);
  return window && window->visible().value_or(false);
}

bool WindowManagerReactions::any_window_focused() {
  for (const std::string& label : manager_.host().window_labels()) {
    auto window = manager_.host().window(label);
    // A listed window may be gone before this lookup, so the result is tested before it is used.
    if (window && window->focused().value_or(false)) return true;
  }
  return false;
}

}  // namespace nuvex::app::shell
