/*
 * Starts the Core's long-lived background work: one loop that settles job ends from a channel, and
 * three periodic tasks. They all hold the Core weakly and share the stop token of
 * background_stop_, so they neither keep the Core alive nor outlast its stop request unnoticed.
 * The periodic tasks are also recorded in clock_tasks_, which the Core destructor goes through to
 * wait for them.
 */
#include <stop_token>
#include <thread>
#include <utility>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/checkpoint_task.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/core/progress_task.hpp"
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
    // This may turn out to be the last reference. The destructor then runs on this thread at the
    // end of the pass, and its stop request ends the next recv.
    std::shared_ptr<Core> core = weak.lock();
    if (!core) return;
    detail::members(*core).handle_job_finished(std::move(*message));
  }
}

}  // namespace

void detail::CoreMembers::spawn_background() {
  auto finished = take_finished_receiver();
  if (!finished) return;  // already running
  auto started = concurrency::spawn_detached(
      "nuvex-finished", kLogTarget,
      [weak = core_.weak_from_this(), finished = std::move(*finished), stop = background_stop_.get_token()]() mutable {
        job_finished_loop(weak, finished, stop);
      });
  if (!started) log::error(kLogTarget, "job-finished loop not started: " + started.error().message);
  // The periodic tasks on the Core's clock, awaited when the Core goes.
  using ClockBody = void (*)(const std::weak_ptr<Core>&, const concurrency::Clock&, std::stop_token);
  const std::pair<const char*, ClockBody> periodic[] = {
      {"nuvex-progress", progress_task}, {"nuvex-checkpt", checkpoint_task}, {"nuvex-scheduler", scheduler_task}};
  for (const auto& [name, body] : periodic) {
    ClockTask task;
    auto started = concurrency::spawn_detached(name, kLogTarget,
                                               [weak = core_.weak_from_this(), clock = clock_, thread = task.thread,
                                                body = body, stop = background_stop_.get_token()] {
                                                 // The destructor compares this id with its own
                                                 // thread. If the task drops the last reference to
                                                 // the Core, the destructor runs on this very thread
                                                 // and must skip the wait, or it would wait for
                                                 // itself.
                                                 thread->store(std::this_thread::get_id());
                                                 body(weak, *clock, stop);
                                               });
    if (!started) {
      log::error(kLogTarget, std::string(name) + " not started: " + started.error().message);
      // A task that did not start gets no entry, so the destructor has nothing to wait for; the
      // remaining tasks are still tried.
      continue;
    }
    task.end.emplace(std::move(*started));
    clock_tasks_.push_back(std::move(task));
  }
}

}  // namespace nuvex::core::manager::core
