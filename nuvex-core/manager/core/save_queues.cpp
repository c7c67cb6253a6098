#include <fmt/format.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"

namespace nuvex::core::manager::core {

void Core::save_queues() {
  std::vector<store::Queue> queues = this->queues();
  for (const store::Queue& queue : queues) {
    if (auto put = store_.upsert_queue(queue); !put) {
      log::error(kLogTarget, fmt::format("save queue {}: {}", queue.id, put.error().message()));
    }
  }
  emit(event::QueuesChanged{std::move(queues)});
}

}  // namespace nuvex::core::manager::core
