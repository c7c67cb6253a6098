/*
 * Calls Core::publish_progress periodically, with a counter local to the task choosing the passes
 * that sample.
 */
#include "nuvex-core/manager/core/progress_task.hpp"

#include <cstdint>
#include <stop_token>
#include <utility>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/periodic.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

void progress_task(const std::weak_ptr<Core>& core, const concurrency::Clock& clock, std::stop_token stop) {
  std::uint64_t calls = 0;
  concurrency::run_periodic(clock, kProgressPeriod, std::move(stop), [&] {
    // Read before the count grows: calls 0, 1, 2, 3 give false, true, false, true, so samples are
    // due 500 ms apart.
    const bool sample = calls % 2 == 1;
    ++calls;
    if (std::shared_ptr<Core> held = core.lock()) held->publish_progress(sample);
  });
}

}  // namespace nuvex::core::manager::core
