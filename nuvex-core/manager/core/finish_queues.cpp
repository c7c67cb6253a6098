/*
 * Ends each started queue that has no work left. Under the state lock such queues are marked as
 * not running and copied; saving, events, sounds and post actions then work from the copies with
 * the lock released.
 */
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/detail/queue_work.hpp"
#include "nuvex-core/manager/core/log_target.hpp"

namespace nuvex::core::manager::core {

void detail::CoreMembers::finish_queues() {
  std::vector<store::Queue> finished;
  {
    std::lock_guard lock(state_mutex_);
    for (auto it = state_.started_queues.begin(); it != state_.started_queues.end();) {
      // One queued item is enough to keep a queue started, even if its other items are completed.
      if (detail::queue_has_work(state_, *it)) {
        ++it;
        continue;
      }
      for (store::Queue& queue : state_.queues) {
        if (queue.id != *it) continue;
        queue.running = false;
        // Copied after running is cleared, so the later upsert of a one-off queue carries the
        // stopped state.
        finished.push_back(queue);
      }
      // Erasing under the same lock means two overlapping calls cannot both finish one run.
      // erase() returns the next element, so the loop does not advance by itself here.
      it = state_.started_queues.erase(it);
    }
  }
  bool retired = false;
  for (store::Queue& queue : finished) {
    save_queues();
    log::info(kLogTarget, "queue finished", {{"queue", queue.id}});
    core_.emit(event::QueueFinished{queue.id, queue.name});
    const settings::Sounds sounds = core_.settings().sounds;
    if (sounds.enabled && sounds.on_queue_done) core_.emit(event::PlaySound{"queue"});
    if (!std::holds_alternative<store::post::None>(queue.schedule.on_complete)) {
      run_post_action(queue.schedule.on_complete);
    }
    if (queue.schedule.once_date) {
      // A one-off schedule has had its run.
      queue.schedule.enabled = false;
      (void)core_.upsert_queue(queue);
      retired = true;
    }
  }
  // The retired schedules' timers would still wake the computer.
  if (retired) core_.arm_wake_timers();
}

}  // namespace nuvex::core::manager::core
