#pragma once

#include <memory>
#include <string>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"

namespace nuvex::core::manager::jobs {

// Hands the running engine job a new address and waits for its answer; a refusal is logged at
// warn ("change url: <explanation>", target nuvex_core::manager::jobs), also when the job has
// ended ("Internal error: the download is not running.") or ended before it answered. Nothing of
// the item changes here.
void send_address_change(const std::shared_ptr<engine::core::JobHandle>& job, std::string url);

// Runs send_address_change on a detached task ("nuvex-url-change") that holds its own reference to
// the job; the caller does not wait. A task that cannot start is logged the same way.
void spawn_address_change(std::shared_ptr<engine::core::JobHandle> job, std::string url);

}  // namespace nuvex::core::manager::jobs
