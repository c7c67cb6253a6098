#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

void Core::pause_all() {
  using S = store::DownloadStatus;
  std::vector<std::string> ids;
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const auto& [id, item] : m_->state_.items) {
      if (item.status == S::queued || item.status == S::connecting || item.status == S::downloading ||
          item.status == S::retrying || item.status == S::processing) {
        ids.push_back(id);
      }
    }
  }
  pause_items(ids);
}

}  // namespace nuvex::core::manager::core
