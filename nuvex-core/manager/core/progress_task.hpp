#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::core::manager::core {

class Core;

// The period of the progress pass; speed samples are taken every second pass.
inline constexpr std::chrono::milliseconds kProgressPeriod{250};

// The progress task: `Core::publish_progress` every kProgressPeriod on `clock`, the first at once,
// without sampling on the first call and with it on every second call after (calls 2, 4, 6, ...).
// Missed ticks are taken back to back. It holds the Core only during a pass and runs until `stop`.
void progress_task(const std::weak_ptr<Core>& core, const concurrency::Clock& clock, std::stop_token stop);

}  // namespace nuvex::core::manager::core
