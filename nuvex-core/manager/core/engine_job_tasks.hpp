#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-engine/core/job/job_events.hpp"

// The two tasks the manager runs beside each engine job.
namespace nuvex::core::manager::core {

class Core;

// Turns the job's events into item updates and the notice beside its progress, until the
// receiver fails (closed, or the pump fell more than the channel's capacity behind) or `stop`
// comes; on `stop` it first handles what is already queued.
void pump_job_events(const std::string& id, engine::core::JobEventReceiver& events, Core& core,
                     jobs::EngineJobEntry& entry, const std::stop_token& stop);

// Waits for the job's end, stops the pump (which drains first), gives the item the engine's file
// name and sends the one JobFinished of the job.
void await_job_end(const std::string& id, std::uint64_t generation, const std::shared_ptr<engine::core::JobHandle>& job,
                   Core& core, std::stop_source pump_stop, std::optional<concurrency::TaskResult<void>> pump);

}  // namespace nuvex::core::manager::core
