#pragma once

#include <memory>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::core::manager::core {

class Core;

// One tick of the queue scheduler. For now its pump step: a place freed since the last tick is
// filled by the next queued item. The schedules' starts and stops and the finished queues come
// with the scheduler.
void scheduler_tick(Core& core);

// Every second from its start on `clock` (the first tick at once, missed ticks taken back to
// back), `scheduler_tick`; it holds the Core only during a tick and ends with `stop`.
void scheduler_task(const std::weak_ptr<Core>& weak, const concurrency::Clock& clock, std::stop_token stop);

}  // namespace nuvex::core::manager::core
