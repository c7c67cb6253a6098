#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "app/host/notifier.hpp"
#include "app/shell/notify_burst.hpp"
#include "app/shell/reaction_windows.hpp"
#include "app/shell/shell_core.hpp"
#include "app/shell/ui_text_fill.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-core/manager/core/core_event.hpp"

// The shell's own reactions to the Core's events, before the pages get them: notifications, the
// capture, batch, video, torrent, model, completion, progress and pulse windows, copied links,
// the tray's tooltip, the main window and the exit.
namespace nuvex::app::shell {

// update_tray_tooltip: the number of running downloads, their speed (bytes per second) and
// whether the activity changed.
using TrayTooltip = std::function<void(std::size_t count, std::uint64_t speed, bool changed)>;

// What the reactions act on. The pointers outlive the reactions.
struct ReactionServices {
  ShellCore* core = nullptr;
  ReactionWindows* windows = nullptr;
  host::Notifier* notifier = nullptr;
  TrayTooltip update_tray_tooltip = [](std::size_t, std::uint64_t, bool) {};
  TranslateUiText translate = fill_ui_text;
  // Starts the one exit in a task of its own and returns at once.
  std::function<void()> request_exit = [] {};
  const concurrency::Clock* clock = &concurrency::steady_clock();
};

// What the tray shows.
enum class TrayActivity : std::uint8_t { idle = 0, active = 1, unset = 2 };

// The forwarder's state for its whole life; only the forwarder's thread touches it.
struct ReactionState {
  TrayActivity tray = TrayActivity::unset;
  // When the tooltip was last refreshed from a `progress` event.
  concurrency::Clock::time_point last_tooltip_update;
  // Items whose progress window has been opened, until they leave the active states.
  std::set<std::string, std::less<>> progress_windows;
  NotifyBurst burst;
};

// The queue that model-hub downloads are put in; its items open no pulse, progress or completion
// window and notify no completion.
inline constexpr std::string_view kModelHubQueue = "huggingface";

// Reacts to one event; every failure is logged (target VANDU) and swallowed.
void on_core_event(const ReactionServices& services, const core::manager::core::CoreEvent& event,
                   ReactionState& state);

// Opens the item's progress window while it is active (`show` on, at most three, once per item,
// with `background_only` only while the main window is absent, hidden or minimised); once it is
// no longer active it leaves the set, and a completed item's window is closed.
void show_progress_window(const ReactionServices& services, bool show, bool background_only,
                          std::set<std::string, std::less<>>& progress_windows, const core::store::DownloadItem& item);

// Shows a notification when `enabled`: the title (an English source text) translated, the body as
// it is.
void notify_user(bool enabled, const ReactionServices& services, std::string_view title, std::string body);

// The reactions and their state as the forwarder's reaction; the state's tooltip time starts now.
std::function<void(const core::manager::core::CoreEvent&)> core_event_reactions(ReactionServices services);

}  // namespace nuvex::app::shell
