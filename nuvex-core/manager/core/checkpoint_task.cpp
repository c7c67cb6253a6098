/*
 * Runs the checkpoint loop: each tick pairs the running jobs with their byte counts, asks the pace
 * which are due and has the Core store those.
 */
#include "nuvex-core/manager/core/checkpoint_task.hpp"

#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/periodic.hpp"
#include "nuvex-core/manager/core/checkpoint_pace.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

void checkpoint_task(const std::weak_ptr<Core>& core, const concurrency::Clock& clock, std::stop_token stop) {
  CheckpointPace pace(kCheckpointPeriod);
  concurrency::CatchUpTicks ticks(clock, kCheckpointTick);
  for (;;) {
    // The tick's own time, so ticks that catch up after a long run keep their places.
    const concurrency::Clock::time_point at = ticks.next();
    if (!ticks.tick(stop)) return;
    std::shared_ptr<Core> held = core.lock();
    // A Core that is gone only skips this run; the stop token alone ends the loop.
    if (!held) continue;
    std::vector<CheckpointPace::Running> running;
    for (auto& [id, bytes] : held->running_bytes()) running.push_back({std::move(id), bytes});
    const std::vector<std::string> due = pace.take_due(at, running);
    // Asked apart from the due jobs, so changed rows are stored even when no job is due.
    const bool rows = pace.take_rows_due(at);
    if (!due.empty() || rows) held->checkpoint_jobs(due, rows);
  }
}

}  // namespace nuvex::core::manager::core
