#pragma once

#include <string_view>

#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core::detail {

// Whether the queue still has work: an item of it, not trashed, that is busy or has a running-jobs
// entry. Idle, paused, completed and failed items are none. The state lock is held.
inline bool queue_has_work(const CoreState& state, std::string_view queue_id) {
  for (const auto& [item_id, item] : state.items) {
    if (item.queue_id == queue_id && !item.trashed && (items::is_busy(item.status) || state.jobs.holds(item_id))) {
      return true;
    }
  }
  return false;
}

}  // namespace nuvex::core::manager::core::detail
