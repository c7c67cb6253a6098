#pragma once

#include <memory>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::core::manager::core {

class Core;

// One tick of the queue scheduler, on the local time now and the previous tick's: the queues
// whose start fell due and that were not running start, those whose stop fell due and that were
// running stop (then their finish action), the pump fills free places, and every started queue
// left without work finishes (CoreMembers::finish_queues). No lock is held across those steps.
void scheduler_tick(Core& core);

// Every second from its start on `clock` (the first tick at once, missed ticks taken back to
// back), `scheduler_tick`; it holds the Core only during a tick and ends with `stop`.
void scheduler_task(const std::weak_ptr<Core>& weak, const concurrency::Clock& clock, std::stop_token stop);

}  // namespace nuvex::core::manager::core
