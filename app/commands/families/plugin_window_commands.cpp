/*
 * Lets a page show, hide, close, move, size and query the window it runs in. A handler first
 * resolves the window through `caller`, using the label in the command context, then calls the
 * host window and answers null or a JSON value. Member-function templates cover the operations
 * that differ only in which host method they call. A window that cannot be found, or a query it no
 * longer answers, ends in the same "window not found" error.
 */
#include <cmath>
#include <cstdint>

#include "app/commands/families/families.hpp"
#include "app/shell/window_kind.hpp"

// The pages' control of their own window (the frame's buttons, its drag region, the page showing
// itself once drawn). Each acts on the calling window only.
namespace nuvex::app::commands {

namespace {

struct KeepAboveArgs {
  bool enabled = false;
};
constexpr auto json_record(std::type_identity<KeepAboveArgs>) {
  return json::record<KeepAboveArgs>("KeepAboveArgs", json::field("enabled", &KeepAboveArgs::enabled));
}

// Physical pixels, while `NewSize` is logical: at a scale factor of 1.5, a width of 1200 here
// corresponds to 800 there, so a size read from the window must be divided by the scale before it
// is sent to `set_size`.
struct WindowSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
constexpr auto json_record(std::type_identity<WindowSize>) {
  return json::record<WindowSize>("WindowSize", json::field("width", &WindowSize::width),
                                  json::field("height", &WindowSize::height));
}

// Physical pixels, used both as the answer of `position` and the argument of `set_position`, so a
// position read can be sent back unchanged. Signed, because a desktop can extend left of or above
// its origin.
struct WindowPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
constexpr auto json_record(std::type_identity<WindowPosition>) {
  return json::record<WindowPosition>("WindowPosition", json::field("x", &WindowPosition::x),
                                      json::field("y", &WindowPosition::y));
}

// A size asked in logical px.
struct NewSize {
  double width = 0;
  double height = 0;
};
constexpr auto json_record(std::type_identity<NewSize>) {
  return json::record<NewSize>("NewSize", json::field("width", &NewSize::width),
                               json::field("height", &NewSize::height));
}

constexpr std::string_view kGone = "window not found";

// Looked up afresh for each command, so no handler holds on to a window between calls. The shared
// pointer keeps the object alive until the handler returns.
Handled<std::shared_ptr<host::AppWindow>> caller(CommandContext& c) {
  auto window = c.app.windows().host().window(c.window);
  if (!window) return std::unexpected(std::string(kGone));
  return window;
}

// Only a missing answer is an error: an optional holding `false`, such as a window that is not
// maximized, is passed on as `false`.
template <typename T>
Handled<T> answered(std::optional<T> answer) {
  if (!answer) return std::unexpected(std::string(kGone));
  return *answer;
}

// The kind comes from the window's label, not from the window object. `focus()` follows `show()`
// because a window that is still hidden cannot normally take the focus.
Handled<NoValue> show(CommandContext& c, const NoArgs&) {
  auto window = caller(c);
  if (!window) return std::unexpected(window.error());
  // The floating windows never take the focus; every other window comes up focused.
  if (shell::is_floating_kind(shell::window_label_kind(c.window))) {
    (*window)->show_without_focus();
  } else {
    (*window)->show();
    (*window)->focus();
  }
  return NoValue{};
}

// A request of the calling window that takes nothing and answers null.
template <void (host::AppWindow::*Request)()>
Handled<NoValue> request(CommandContext& c, const NoArgs&) {
  // The host method is a template argument, so each one yields a separate function with the plain
  // handler signature, which is what `command<>` takes in the table below.
  auto window = caller(c);
  if (!window) return std::unexpected(window.error());
  ((**window).*Request)();
  return NoValue{};
}

// "main" gets the user's close request (the window-event handler hides it or quits); any other
// window goes.
Handled<NoValue> close(CommandContext& c, const NoArgs&) {
  auto window = caller(c);
  if (!window) return std::unexpected(window.error());
  // Only the "main" branch can report a failure here. Its success means the close request was
  // delivered, not that the window has closed.
  if (c.window == "main") {
    if (auto delivered = (*window)->request_close(); !delivered) return std::unexpected(delivered.error());
  } else {
    (*window)->destroy();
  }
  return NoValue{};
}

Handled<NoValue> set_always_on_top(CommandContext& c, const KeepAboveArgs& a) {
  auto window = caller(c);
  if (!window) return std::unexpected(window.error());
  (*window)->set_keep_above(a.enabled);
  return NoValue{};
}

// A query of the calling window.
template <typename T, std::optional<T> (host::AppWindow::*Query)() const>
Handled<T> query(CommandContext& c, const NoArgs&) {
  auto window = caller(c);
  if (!window) return std::unexpected(window.error());
  // The first dereference opens the `Handled`, the second the shared pointer. `T` must match what
  // the host method's optional holds, as in `query<double, &host::AppWindow::scale_factor>`.
  return answered(((**window).*Query)());
}

// Copies the host's size into the record that has a JSON form; shared by the outer and inner size
// commands.
Handled<WindowSize> size_of(std::optional<host::PhysicalSize> size) {
  if (!size) return std::unexpected(std::string(kGone));
  return WindowSize{size->width, size->height};
}

template <std::optional<host::PhysicalSize> (host::AppWindow::*Query)() const>
Handled<WindowSize> size(CommandContext& c, const NoArgs&) {
  auto window = caller(c);
  if (!window) return std::unexpected(window.error());
  return size_of(((**window).*Query)());
}

Handled<WindowPosition> position(CommandContext& c, const NoArgs&) {
  auto window = caller(c);
  if (!window) return std::unexpected(window.error());
  auto at = (*window)->outer_position();
  // The window was found but has no position to give, which is answered like a missing window.
  if (!at) return std::unexpected(std::string(kGone));
  return WindowPosition{at->x, at->y};
}

// The largest logical size a page may ask for its window.
constexpr double kLargestSide = 16384;

Handled<NoValue> set_size(CommandContext& c, const NewSize& a) {
  // Both ends are included and nothing is clamped: 1 and 16384 pass, while 0.5, 16384.5, NaN and
  // infinity are refused.
  auto fits = [](double side) { return std::isfinite(side) && side >= 1 && side <= kLargestSide; };
  // Checked before the window is looked up, so a bad size gets this text even when the window is
  // gone, and one bad side refuses the whole request.
  if (!fits(a.width) || !fits(a.height)) return std::unexpected(std::string("invalid args: a size from 1 to 16384"));
  auto window = caller(c);
  if (!window) return std::unexpected(window.error());
  (*window)->resize(host::LogicalSize{a.width, a.height});
  return NoValue{};
}

// Coordinates go to the host as given, negative ones included.
Handled<NoValue> set_position(CommandContext& c, const WindowPosition& a) {
  auto window = caller(c);
  if (!window) return std::unexpected(window.error());
  (*window)->move_to(host::PhysicalPosition{a.x, a.y});
  return NoValue{};
}

// On the event loop, in the order the page sends them (show, then the size it asks for).
constexpr CommandDescriptor kPluginWindowCommands[] = {
    command<&show>("plugin:window|show", Runs::sync, false),
    command<&request<&host::AppWindow::hide>>("plugin:window|hide", Runs::sync, false),
    command<&close>("plugin:window|close", Runs::sync, false),
    command<&request<&host::AppWindow::minimize>>("plugin:window|minimize", Runs::sync, false),
    command<&request<&host::AppWindow::toggle_maximize>>("plugin:window|toggle_maximize", Runs::sync, false),
    command<&query<bool, &host::AppWindow::maximized>>("plugin:window|is_maximized", Runs::sync, false),
    command<&set_always_on_top>("plugin:window|set_always_on_top", Runs::sync, false),
    command<&request<&host::AppWindow::start_dragging>>("plugin:window|start_dragging", Runs::sync, false),
    command<&size<&host::AppWindow::outer_size>>("plugin:window|outer_size", Runs::sync, false),
    command<&size<&host::AppWindow::inner_size>>("plugin:window|inner_size", Runs::sync, false),
    command<&query<double, &host::AppWindow::scale_factor>>("plugin:window|scale_factor", Runs::sync, false),
    command<&position>("plugin:window|outer_position", Runs::sync, false),
    command<&set_size>("plugin:window|set_size", Runs::sync, false),
    command<&set_position>("plugin:window|set_position", Runs::sync, false),
    command<&query<bool, &host::AppWindow::visible>>("plugin:window|is_visible", Runs::sync, false),
};

}  // namespace

std::span<const CommandDescriptor> plugin_window_commands() { return kPluginWindowCommands; }

}  // namespace nuvex::app::commands
