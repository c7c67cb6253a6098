#include "app/shell/shutdown.hpp"

#include <fmt/format.h>

#include "app/shell/log_target.hpp"
#include "app/shell/panic_report.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::shell {

QuitFlag& quitting() {
  static QuitFlag flag;
  return flag;
}

namespace {

// Runs the Core's shutdown on a thread of its own and waits for it within the limit; a shutdown
// that hangs is left behind on its thread and ends with the process.
void await_core_shutdown(const ShutdownPlan& plan) {
  auto [done_tx, done_rx] = concurrency::make_oneshot<bool>();
  auto started = concurrency::spawn_detached(
      "vandu-shutdown", kLogTarget, [shutdown = plan.shutdown_core, done = std::move(done_tx)]() mutable {
        try {
          shutdown();
        } catch (...) {
          report_panic("the Core's shutdown threw: " + describe_exception(std::current_exception()));
        }
        (void)done.send(true);
      });
  if (!started) {
    log::error(kLogTarget, "shutdown not started", {{"error", started.error().message}});
    return;
  }
  auto finished = done_rx.recv_until(*plan.clock, plan.clock->now() + plan.limit, {});
  if (!finished && finished.error() == concurrency::WaitError::timed_out) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(plan.limit).count();
    log::warn(kLogTarget, fmt::format("shutdown did not finish in {} s; exiting", seconds));
  }
}

}  // namespace

void shutdown_and_exit(const ShutdownPlan& plan) {
  if (!plan.flag->claim()) return;
  log::info(kLogTarget, "shutting down");
  if (plan.stop_relay) plan.stop_relay();
  if (plan.shutdown_core) await_core_shutdown(plan);
  log::info(kLogTarget, "exiting");
  log::flush();
  plan.host->exit(0);
}

}  // namespace nuvex::app::shell
