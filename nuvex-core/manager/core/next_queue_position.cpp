#include <algorithm>
#include <mutex>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

std::int64_t Core::next_queue_position(const std::optional<std::string>& queue_id) const {
  std::lock_guard lock(m_->state_mutex_);
  std::optional<std::int64_t> last;
  for (const auto& [id, item] : m_->state_.items) {
    if (item.queue_id != queue_id) continue;
    last = std::max(last.value_or(item.position), item.position);
  }
  return last ? *last + 1 : 1;
}

}  // namespace nuvex::core::manager::core
