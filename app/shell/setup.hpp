#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/account/account_service.hpp"
#include "app/host/app_host.hpp"
#include "app/host/notifier.hpp"
#include "app/host/page_events.hpp"
#include "app/host/tasks.hpp"
#include "app/relay/relay_start.hpp"
#include "app/shell/core_event_forwarder.hpp"
#include "app/shell/core_event_reactions.hpp"
#include "app/shell/managed_state.hpp"
#include "app/shell/reaction_windows.hpp"
#include "app/shell/shell_core.hpp"
#include "app/shell/shutdown.hpp"
#include "app/shell/window_manager.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::app::shell {

using CoreStarter = std::function<std::expected<std::shared_ptr<core::manager::core::Core>, std::string>()>;

// What setup and the window-event handler work with.
struct ShellContext {
  host::AppHost* host = nullptr;
  host::Tasks* tasks = nullptr;
  ManagedState* managed = nullptr;
  // The pages' events; none: nothing forwards the Core's events (tests of setup alone).
  host::PageEvents* pages = nullptr;
  const platform::Environment* env = nullptr;
  CoreStarter start_core;
  // The account service the account talks to (the build's, or a test run's).
  account::AccountService account_service = account::built_in_account_service();
  // The Core's part of the exit, given the registered Core.
  std::function<void(core::manager::core::Core&)> shutdown_core;
  // Builds the tray icon (setup's last window step; its failure fails the start). None: no tray.
  std::function<std::expected<void, std::string>()> build_tray;
  // Whether a panel shows the tray icon. Without one a hidden start would leave nothing to bring
  // the program back, so the main window shows as if the icon were hidden.
  std::function<bool()> tray_shown_somewhere;
  // The main window's look from the settings at start.
  std::function<void(const core::settings::Settings&)> apply_window_look;
  // Lets the hidden main window go after a while (`MainWindowRelease`); none: it stays.
  std::function<void()> schedule_main_window_release = [] {};
  // Gives the first main window its remembered or saved place and size; none: where it is put.
  std::function<void(host::AppWindow&)> restore_main_window_geometry = [](host::AppWindow&) {};
  const concurrency::Clock* clock = &concurrency::steady_clock();
  concurrency::Clock::duration show_check_delay = std::chrono::milliseconds(1500);
  concurrency::Clock::duration shutdown_limit = kShutdownLimit;
  QuitFlag* quit_flag = &quitting();
  // The windows the event reactions and the launch hand-off open; none: a run without windows.
  ReactionWindows* windows = nullptr;
  // Desktop notifications; none: nothing is shown.
  host::Notifier* notifier = nullptr;
  // The tray's tooltip and the native texts of the reactions.
  TrayTooltip update_tray_tooltip = [](std::size_t, std::uint64_t, bool) {};
  TranslateUiText translate = [](std::string_view english, std::span<const UiTextParam> params) {
    return translate_ui_text(english, params);
  };
  // Registers the native host with the browsers; setup runs it once on a thread of its own and
  // never waits for it. None: nothing is registered (tests of setup alone).
  std::function<void()> register_native_host;
  // Whether setup starts the relay's service loop after giving the relay the account; off: the
  // relay only gets the account (tests of setup alone).
  bool start_relay_loop = false;
  // The program's command line (its path first): its links are handed on at the end of setup.
  std::vector<std::string> launch_args;
  // Called at the end of a successful setup with the live context (the single instance's hand-off
  // is wired here).
  std::function<void(ShellContext&)> after_setup;
  // Set by setup: the Core as the reactions and the hand-off see it.
  std::shared_ptr<ShellCore> shell_core;
  // Set by setup: the forwarder of the Core's events to the pages, for the rest of the run.
  std::shared_ptr<CoreEventForwarder> forwarder;
  // Set by setup: the relay's service loop, asked to stop by the exit.
  std::shared_ptr<relay::RelayLoop> relay_loop;
};

// Builds the running application once, on the main thread: starts the Core ("VANDU failed to
// start: " and the cause when it cannot), the account folder, device id and HTTP client, decides
// whether the main window shows, and starts the start-up tasks; the forwarder of the Core's events
// to the pages starts once the Core is there; the native host's registration runs on beside it.
std::expected<void, std::string> setup_app(ShellContext& context, bool start_hidden);

// The windows of the context, or the stand-in of a run without windows.
ReactionWindows& context_windows(const ShellContext& context);

// The reactions to the Core's events over the context's Core, windows, notifier, tray and texts;
// `exitRequested` runs `request_exit`. The context outlives them.
ReactionServices reaction_services(ShellContext& context);

// A later launch handed over by the single instance: its links, and the main window (see
// `on_second_instance`). Nothing before setup has made the Core's link.
void second_launch(const ShellContext& context, const std::vector<std::string>& args, const std::string& cwd);

// The exit plan of the context: the registered Core's shutdown within the limit, then exit 0.
ShutdownPlan shutdown_plan(const ShellContext& context);

// Starts `shutdown_and_exit` as a task of its own and returns at once.
void request_exit(const ShellContext& context);

// Runs the video tools' readiness and then the update of the video tool; a failure of the first is
// logged "video tools not ready: <error>", the outcome of the second is dropped.
void ensure_tools_at_start(core::manager::core::Core& core);

enum class WindowEventKind { CloseRequested, ThemeChanged, Other };

struct WindowEvent {
  std::string label;
  WindowEventKind kind = WindowEventKind::Other;
};

// What the window's close request should do.
enum class CloseDecision { Close, Refuse };

// The handler of every window event; only "main" matters. A close request while quitting closes
// the window; otherwise it is refused and the window hides (`closeToTray`, while a tray icon is
// shown to bring it back: not hidden by `hideTrayIcon` and some panel shows it) or the program quits.
CloseDecision on_window_event(const ShellContext& context, const WindowEvent& event);

}  // namespace nuvex::app::shell
