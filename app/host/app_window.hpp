#pragma once

#include <optional>
#include <string>

// One window as the shell's logic sees it. Every operation is a request to the event loop;
// failures are dropped, except where a result says otherwise.
namespace nuvex::app::host {

class AppWindow {
 public:
  virtual ~AppWindow() = default;
  virtual std::string label() const = 0;
  // Whether the window is visible now; none when asking fails (the window is gone).
  virtual std::optional<bool> visible() const = 0;
  // Shows the window without taking the focus.
  virtual void show_without_focus() = 0;
  virtual void hide() = 0;
};

}  // namespace nuvex::app::host
