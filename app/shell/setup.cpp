#include "app/shell/setup.hpp"

#include <optional>

#include "app/account/account_state.hpp"
#include "app/account/relay_provider.hpp"
#include "app/shell/account_start.hpp"
#include "app/shell/launch_handoff.hpp"
#include "app/shell/log_target.hpp"
#include "app/shell/main_window_start.hpp"
#include "app/update/running_version.hpp"
#include "app/update/settle_pending_update.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/tool_updates.hpp"
#include "nuvex-engine/relay/relay.hpp"

namespace nuvex::app::shell {

namespace mc = core::manager::core;

namespace {

void start_main_window(ShellContext& context, bool start_hidden, const core::settings::General& general) {
  auto window = context.host->window("main");
  if (!window) return;
  context.restore_main_window_geometry(*window);
  if (main_window_start(start_hidden, general) == MainWindowStart::KeepHidden) {
    log::info(kLogTarget, "main window starts hidden");
    context.schedule_main_window_release();
    return;
  }
  context.tasks->spawn("main-window-check", [window, clock = context.clock, delay = context.show_check_delay] {
    check_main_window_shown(window, *clock, delay);
  });
}

// Starts the native host's registration on a thread of its own, never waited for.
void start_native_host_registration(const ShellContext& context) {
  if (!context.register_native_host) return;
  auto started = concurrency::spawn_detached("host-register", kLogTarget, context.register_native_host);
  if (!started) log::warn(kLogTarget, "native host registration not started", {{"error", started.error().message}});
}

}  // namespace

std::expected<void, std::string> setup_app(ShellContext& context, bool start_hidden) {
  auto core = context.start_core();
  if (!core) return std::unexpected("VANDU failed to start: " + core.error());
  context.managed->register_core(*core);
  (*core)->arm_wake_timers();  // the schedules' wake timers, from the stored queues

  auto account = start_account(*context.env, context.account_service);
  if (!account) return std::unexpected(account.error());
  context.managed->register_account(*account);
  account::set_account_slot(*account);
  // The relay's account (its switch comes from the stored "relay-enabled"), then its loop.
  if (context.start_relay_loop) {
    if (auto loop = relay::start_relay(engine::relay::Relay::global(), *account, context.account_service)) {
      context.relay_loop = std::make_shared<relay::RelayLoop>(std::move(*loop));
    }
  } else {
    engine::relay::Relay::global().set_account(account::relay_account(*account));
  }
  // What became of an update started before the last exit, before the tray and the windows.
  update::settle_pending_update((*core)->data_dir(), update::running_version());

  context.shell_core = shell_core(*core);
  if (context.pages) {
    context.forwarder =
        std::make_shared<CoreEventForwarder>(*context.pages, *core, core_event_reactions(reaction_services(context)));
  }

  const core::settings::Settings settings = (*core)->settings();
  if (context.apply_window_look) context.apply_window_look(settings);
  if (context.build_tray) {
    if (auto tray = context.build_tray(); !tray) return std::unexpected("tray icon: " + tray.error());
  }
  core::settings::General general = settings.general;
  if (context.tray_shown_somewhere && !context.tray_shown_somewhere()) {
    log::warn(kLogTarget, "no panel shows tray icons (no status notifier watcher on the session bus); "
                          "the main window stays reachable");
    general.hide_tray_icon = true;
  }
  start_main_window(context, start_hidden, general);
  start_native_host_registration(context);

  if (settings.video.auto_update) {
    context.tasks->spawn("ensure-tools", [core = *core] { ensure_tools_at_start(*core); });
  }
  handle_launch_args(LaunchTargets{context.shell_core.get(), &context_windows(context)}, context.launch_args);
  if (context.after_setup) context.after_setup(context);
  return {};
}

ReactionWindows& context_windows(const ShellContext& context) {
  return context.windows ? *context.windows : no_reaction_windows();
}

ReactionServices reaction_services(ShellContext& context) {
  ReactionServices services;
  services.core = context.shell_core.get();
  services.windows = &context_windows(context);
  services.notifier = context.notifier;
  services.update_tray_tooltip = context.update_tray_tooltip;
  services.translate = context.translate;
  services.request_exit = [&context] { request_exit(context); };
  services.clock = context.clock;
  return services;
}

void second_launch(const ShellContext& context, const std::vector<std::string>& args, const std::string& cwd) {
  if (!context.shell_core) return;
  on_second_instance(LaunchTargets{context.shell_core.get(), &context_windows(context)}, args, cwd);
}

ShutdownPlan shutdown_plan(const ShellContext& context) {
  ShutdownPlan plan;
  plan.host = context.host;
  plan.flag = context.quit_flag;
  plan.clock = context.clock;
  plan.limit = context.shutdown_limit;
  if (context.relay_loop) plan.stop_relay = [loop = context.relay_loop] { loop->request_stop(); };
  if (auto core = context.managed->core(); core && context.shutdown_core) {
    plan.shutdown_core = [core, shutdown = context.shutdown_core] { shutdown(*core); };
  }
  return plan;
}

void request_exit(const ShellContext& context) {
  context.tasks->spawn("quit", [plan = shutdown_plan(context)] { shutdown_and_exit(plan); });
}

void ensure_tools_at_start(mc::Core& core) {
  if (auto ready = mc::ensure_tools(core); !ready) log::warn(kLogTarget, "video tools not ready: " + ready.error());
  (void)mc::update_ytdlp(core);
}

CloseDecision on_window_event(const ShellContext& context, const WindowEvent& event) {
  if (event.label != "main") return CloseDecision::Close;
  if (event.kind != WindowEventKind::CloseRequested) return CloseDecision::Close;
  if (context.quit_flag->is_set()) return CloseDecision::Close;
  auto core = context.managed->core();
  const auto general = core ? std::optional(core->settings().general) : std::nullopt;
  bool to_tray = general && general->close_to_tray;
  // Hidden with no tray icon to bring it back, the program would run on out of reach: closing
  // quits then, as with closeToTray off (downloads paused and saved).
  const bool tray_reachable = general && !general->hide_tray_icon &&
                              (!context.tray_shown_somewhere || context.tray_shown_somewhere());
  if (to_tray && !tray_reachable) {
    log::info(kLogTarget, "no tray icon to bring the main window back: closing it quits");
    to_tray = false;
  }
  if (to_tray) {
    if (auto window = context.host->window("main")) window->hide();
    context.schedule_main_window_release();
  } else {
    request_exit(context);
  }
  return CloseDecision::Refuse;
}

}  // namespace nuvex::app::shell
