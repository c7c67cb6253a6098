#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/core/scheduler_task.hpp"

namespace nuvex::core::manager::core {

namespace {

// Settles every job end, one at a time, in the order sent. It holds the Core only while it
// settles a message, and ends when the Core goes (its stop) or the channel closes.
void job_finished_loop(const std::weak_ptr<Core>& weak, concurrency::Receiver<JobFinished>& finished,
                       const std::stop_token& stop) {
  while (true) {
    auto message = finished.recv(stop);
    if (!message) return;
    std::shared_ptr<Core> core = weak.lock();
    if (!core) return;
    core->handle_job_finished(std::move(*message));
  }
}

}  // namespace

void Core::spawn_background() {
  auto finished = take_finished_receiver();
  if (!finished) return;  // already running
  auto started = concurrency::spawn_detached(
      "nuvex-finished", kLogTarget,
      [weak = weak_from_this(), finished = std::move(*finished), stop = background_stop_.get_token()]() mutable {
        job_finished_loop(weak, finished, stop);
      });
  if (!started) log::error(kLogTarget, "job-finished loop not started: " + started.error().message);
  auto scheduler = concurrency::spawn_detached(
      "nuvex-scheduler", kLogTarget,
      [weak = weak_from_this(), clock = clock_, stop = background_stop_.get_token()] { scheduler_task(weak, *clock, stop); });
  if (!scheduler) log::error(kLogTarget, "scheduler task not started: " + scheduler.error().message);
}

Core::~Core() { background_stop_.request_stop(); }

}  // namespace nuvex::core::manager::core
