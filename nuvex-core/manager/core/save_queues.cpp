/*
 * Writes the queues to the store one by one and then announces the same list in a QueuesChanged
 * event.
 */
#include <fmt/format.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"

namespace nuvex::core::manager::core {

void detail::CoreMembers::save_queues() {
  std::vector<store::Queue> queues = core_.queues();
  for (const store::Queue& queue : queues) {
    // A failed write is only logged: the remaining queues are still written and the event is still
    // sent.
    if (auto put = store_.upsert_queue(queue); !put) {
      log::error(kLogTarget, fmt::format("save queue {}: {}", queue.id, put.error().message()));
    }
  }
  core_.emit(event::QueuesChanged{std::move(queues)});
}

}  // namespace nuvex::core::manager::core
