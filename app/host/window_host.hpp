#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/host/app_window.hpp"

// The windows of the application: built from a look, a label and a route, and found by label.
namespace nuvex::app::host {

// How a window of a kind looks and behaves (sizes in logical pixels).
struct WindowLook {
  std::string title;
  LogicalSize size;
  LogicalSize min_size;
  bool resizable = true;
  bool keep_above = false;
  // No focus when shown, no taskbar or pager entry, not centred (the mini window, the drop zone,
  // the pulse window); the others take the focus and are centred.
  bool floating = false;
  // Keep-above ends when the window first gains the focus (the add-address and link dialogs).
  bool drop_keep_above_on_focus = false;
  // Files dragged onto the window's view reach its page as file-drop events (the tools window).
  bool takes_file_drops = false;
  bool operator==(const WindowLook&) const = default;
};

// What a new window is built from. It is built hidden; its page shows it.
struct WindowBuild {
  std::string label;
  std::string kind;
  std::string route;  // the page's route, "/kind" or "/kind/id"
  WindowLook look;
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // The window with this label; none when no such window exists.
  virtual std::shared_ptr<AppWindow> window(std::string_view label) = 0;
  // The labels of every window there is.
  virtual std::vector<std::string> window_labels() = 0;
  // Builds a window, hidden; the build's error text. The caller made sure no window has the label.
  virtual std::expected<std::shared_ptr<AppWindow>, std::string> build_window(const WindowBuild& build) = 0;
};

}  // namespace nuvex::app::host
