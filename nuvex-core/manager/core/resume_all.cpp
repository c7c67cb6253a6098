/*
 * Starts again each untrashed item that is idle, paused or failed, by passing their ids to
 * start_items.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

void Core::resume_all() {
  using S = store::DownloadStatus;
  std::vector<std::string> ids;
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const auto& [id, item] : m_->state_.items) {
      if (!item.trashed && (item.status == S::idle || item.status == S::paused || item.status == S::failed)) {
        ids.push_back(id);
      }
    }
  }
  // Called after the state lock is released; an item may have changed since its id was collected.
  start_items(ids);
}

}  // namespace nuvex::core::manager::core
