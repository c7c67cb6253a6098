#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

// One window as the shell's logic sees it. Every operation is a request to the event loop;
// failures are dropped, except where a result says otherwise. Queries answer none when asking
// fails (the window is gone).
//
// Units: GTK 3 sizes are logical; the "physical" pixels of sizes, positions and work areas are
// logical times the monitor's whole scale factor.
namespace nuvex::app::host {

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// A rectangle in physical pixels.
struct PhysicalRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalRect&) const = default;
};

// A monitor: its work area (the screen less panels) and its scale factor.
struct Monitor {
  PhysicalRect work_area;
  double scale = 1.0;
  bool operator==(const Monitor&) const = default;
};

class AppWindow {
 public:
  virtual ~AppWindow() = default;
  virtual std::string label() const = 0;

  // Queries.
  virtual std::optional<bool> visible() const = 0;
  virtual std::optional<bool> minimized() const = 0;
  virtual std::optional<bool> maximized() const = 0;
  virtual std::optional<bool> fullscreen() const = 0;
  virtual std::optional<bool> focused() const = 0;
  virtual std::optional<PhysicalSize> outer_size() const = 0;
  virtual std::optional<PhysicalSize> inner_size() const = 0;
  virtual std::optional<PhysicalPosition> outer_position() const = 0;
  virtual std::optional<PhysicalPosition> inner_position() const = 0;
  virtual std::optional<double> scale_factor() const = 0;
  // The monitor the window is on; none when asking fails or it is on none.
  virtual std::optional<Monitor> monitor() const = 0;

  // Requests.
  // Shows the window (taking the focus as a window of its kind does).
  virtual void show() = 0;
  // Shows the window without taking the focus.
  virtual void show_without_focus() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual void set_keep_above(bool above) = 0;
  virtual void move_to(PhysicalPosition position) = 0;
  virtual void resize(LogicalSize size) = 0;
  // Starts moving the window with the pointer (the pages' drag region).
  virtual void start_dragging() = 0;
  // The user's close request, as the title bar's close button makes it (the window-event
  // handler may refuse it); an error when it could not be delivered.
  virtual std::expected<void, std::string> request_close() = 0;
  // Removes the window without a close request.
  virtual void destroy() = 0;
  // Sets the native title again, in the language the native texts now use.
  virtual void relabel() = 0;
};

}  // namespace nuvex::app::host
