#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::core::manager::core {

class Core;

inline constexpr std::chrono::seconds kCheckpointPeriod{2};

// The checkpoint task: every kCheckpointTick on `clock` (the first at once) it stores the resume
// states of the running jobs that are due (`CheckpointPace`: a job's first state soon after its
// first bytes, then one every kCheckpointPeriod) and, once a period, every item changed since. A run
// ends before the next tick is awaited, so two runs of the task never overlap, and ticks missed by
// a long run follow back to back. It holds the Core only during a run.
void checkpoint_task(const std::weak_ptr<Core>& core, const concurrency::Clock& clock, std::stop_token stop);

}  // namespace nuvex::core::manager::core
