#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

// The window operations the shell's event reactions and the launch hand-off use, so that their
// rules are tested with a fake; the program's form goes to the window manager.
namespace nuvex::app::shell {

class ReactionWindows {
 public:
  virtual ~ReactionWindows() = default;
  // Opens the window of the kind with the id (none: the kind alone), or brings an open one
  // forward; the error of a failed build.
  virtual std::expected<void, std::string> open_kind_window(std::string_view kind,
                                                            std::optional<std::string_view> id) = 0;
  // Opens "pulse" unless a pulse window exists or is being opened.
  virtual void ensure_pulse() = 0;
  // Shows, restores and focuses the main window.
  virtual void show_main_window() = 0;
  // Open and pending windows of the kind.
  virtual std::size_t count_kind_windows(std::string_view kind) = 0;
  // Whether the window exists and is showing (mapped); a window built hidden, or one that cannot
  // answer, is not.
  virtual bool window_showing(std::string_view label) = 0;
  // Closes "progress-" + the item's id.
  virtual void close_progress_window(std::string_view item_id) = 0;
  // Whether the main window exists and is visible.
  virtual bool is_main_window_visible() = 0;
  // Whether the main window is minimised; none when asking fails.
  virtual std::optional<bool> is_main_window_minimized() = 0;
  // Whether any window of the application has the keyboard focus (a window that cannot answer
  // counts as not focused).
  virtual bool any_window_focused() = 0;
};

// Windows for a run that has none: every opening fails with "no windows", nothing is open,
// focused or visible.
ReactionWindows& no_reaction_windows();

}  // namespace nuvex::app::shell
