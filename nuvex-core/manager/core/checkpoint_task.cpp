#include "nuvex-core/manager/core/checkpoint_task.hpp"

#include <stop_token>
#include <utility>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/periodic.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

void checkpoint_task(const std::weak_ptr<Core>& core, const concurrency::Clock& clock, std::stop_token stop) {
  concurrency::run_periodic(clock, kCheckpointPeriod, std::move(stop), [&] {
    if (std::shared_ptr<Core> held = core.lock()) held->checkpoint_jobs();
  });
}

}  // namespace nuvex::core::manager::core
