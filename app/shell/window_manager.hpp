#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/host/main_thread.hpp"
#include "app/host/page_events.hpp"
#include "app/host/window_host.hpp"
#include "app/host/window_state_store.hpp"
#include "app/shell/window_kind.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"

// The window manager: every window but the first main window is opened here. Two requests for
// one label never build two windows; an open window is brought up instead. Callable from any
// thread; window requests go to the event loop and their failures are dropped, only a failed
// build is returned.
namespace nuvex::app::shell {

// How long a new window may take to show itself before it is shown by force.
inline constexpr std::chrono::milliseconds kWindowShowDelay{1500};

// The main window's flags, shared by every thread (atomics, no lock).
struct MainWindowFlags {
  std::atomic<bool> shown{false};          // set by every show_main_window, never cleared
  std::atomic<std::uint64_t> generation{0};  // +1 by every show and every release request
  std::atomic<bool> reopening{false};      // a re-creation of the main window is under way
};

struct WindowManagerOptions {
  host::WindowHost* host = nullptr;
  // The event loop: `show_main_window` looks for the main window and brings it up there, in order
  // with the release of the hidden main window; none: on the caller's thread.
  host::MainThread* main = nullptr;
  // The saved window state: "details" gets its place and size as it is built, the kinds placed
  // after their build their saved position (and "progress" its size); none: nothing is restored.
  host::WindowStateStore* window_state = nullptr;
  // Where "tools-request" goes; none: nowhere.
  host::PageEvents* pages = nullptr;
  const concurrency::Clock* clock = &concurrency::steady_clock();
  concurrency::Clock::duration show_delay = kWindowShowDelay;
  // Re-creates a released main window (it clears `reopening` when done); none: the flag is
  // cleared and nothing is built.
  std::function<void()> reopen_main_window = {};
};

class WindowManager;

// A label being built; gives it up when it goes.
class WindowClaim {
 public:
  WindowClaim(WindowClaim&& other) noexcept;
  WindowClaim& operator=(WindowClaim&&) = delete;
  WindowClaim(const WindowClaim&) = delete;
  ~WindowClaim();
  const std::string& label() const { return label_; }

 private:
  friend class WindowManager;
  WindowClaim(WindowManager* manager, std::string label) : manager_(manager), label_(std::move(label)) {}
  WindowManager* manager_;
  std::string label_;
};

class WindowManager {
 public:
  explicit WindowManager(WindowManagerOptions options);
  // Ends the show checks still waiting.
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  host::WindowHost& host() const { return *options_.host; }
  MainWindowFlags& main_flags() { return main_flags_; }

  // Builds one new window of `kind` with its label and route, then places it, starts its show
  // check and logs "opened window LABEL". The caller holds the label's claim.
  std::expected<void, std::string> open_app_window(std::string_view kind, const std::string& label,
                                                   const std::string& route);
  // Opens the window of `kind` and `id`, or brings it up when it is there; "invalid window label"
  // for a kind or id not made of letters, digits and "-".
  std::expected<void, std::string> open_kind_window(std::string_view kind, std::optional<std::string_view> id);
  // Closes the window labelled `label` (false) or opens the kind `label` without id (true).
  std::expected<bool, std::string> toggle_app_window(std::string_view label);
  // Hands the tools request to the open tools window ("tools-request") or opens one for it.
  std::expected<void, std::string> open_tools_window(const json::Value& request);
  // Shows and focuses the main window, or starts its re-creation when it has been released.
  void show_main_window();
  // Opens the pulse window when there is none ("could not open VANDU Pulse: " on failure).
  void ensure_pulse();
  // Sizes the pulse window to its content (logical pixels) and places it in the corner.
  void place_pulse_window(std::optional<double> height, std::optional<double> width);
  // Moves the window to the corner of its monitor's work area (higher when `raise`).
  void place_window_in_corner(host::AppWindow& window, bool raise);
  bool is_main_window_visible();
  // Sends a close request to "progress-ID" when it is there.
  void close_progress_window(std::string_view id);
  // The windows of `kind` with an id ("kind-..."), built or being built.
  std::size_t count_kind_windows(std::string_view kind);
  // Sets every open window's title again, in the language the native texts now use.
  void relabel_windows();

  // The claim on a label to build its window; none when its window exists (it is brought up) or
  // is being built by another caller.
  std::optional<WindowClaim> claim_window_label(std::string label);

 private:
  friend class WindowClaim;
  void release_window_label(const std::string& label);
  void start_show_check(std::shared_ptr<host::AppWindow> window, std::string label, bool skip);
  static void bring_up(host::AppWindow& window);
  // The saved state a window of `kind` gets back after its build.
  void restore_saved_state(std::string_view kind, const std::shared_ptr<host::AppWindow>& window);
  // A further window of a kind placed after its build (three completion windows of a finished
  // queue) goes a cascade step beside the ones open, never exactly on top of one.
  void cascade(std::string_view kind, const std::string& label, const std::shared_ptr<host::AppWindow>& window);
  // The lowest place in the cascade not held by an open window of the kind; `label` takes it.
  std::size_t take_cascade_slot(std::string_view kind, const std::string& label);

  WindowManagerOptions options_;
  MainWindowFlags main_flags_;
  std::mutex pending_mutex_;  // "pending window labels lock"
  std::vector<std::string> pending_;
  struct ShowCheck {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::mutex cascade_mutex_;  // "cascade slots lock"
  std::vector<std::pair<std::string, std::size_t>> cascade_slots_;  // label, place
  std::mutex checks_mutex_;  // "show check list lock"
  std::vector<ShowCheck> checks_;
};

// Waits `delay` on `clock` (ending early on `stop`), then shows and focuses the window when it is
// there and has not shown itself, warning "window LABEL did not show itself; showing it". Nothing
// when `skip`.
void check_window_shown(const std::shared_ptr<host::AppWindow>& window, const std::string& label, bool skip,
                        const concurrency::Clock& clock, concurrency::Clock::duration delay, std::stop_token stop);

}  // namespace nuvex::app::shell
