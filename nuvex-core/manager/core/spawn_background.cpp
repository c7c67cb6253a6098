#include <thread>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/core/progress_task.hpp"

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
  auto progress = concurrency::spawn_detached(
      "nuvex-progress", kLogTarget,
      [weak = weak_from_this(), clock = clock_, thread = progress_thread_, stop = background_stop_.get_token()] {
        thread->store(std::this_thread::get_id());
        progress_task(weak, *clock, stop);
      });
  if (progress) {
    progress_end_.emplace(std::move(*progress));
  } else {
    log::error(kLogTarget, "progress task not started: " + progress.error().message);
  }
}

Core::~Core() {
  background_stop_.request_stop();
  // The progress task reads the Core's clock until it sees the stop, so the Core goes only after
  // it has ended; when the task's own pass let go of the last reference, it ends right after.
  if (progress_end_ && progress_thread_->load() != std::this_thread::get_id()) (void)progress_end_->wait();
}

}  // namespace nuvex::core::manager::core
