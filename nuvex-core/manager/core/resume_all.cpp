#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

void Core::resume_all() {
  using S = store::DownloadStatus;
  std::vector<std::string> ids;
  {
    std::lock_guard lock(state_mutex_);
    for (const auto& [id, item] : state_.items) {
      if (!item.trashed && (item.status == S::idle || item.status == S::paused || item.status == S::failed)) {
        ids.push_back(id);
      }
    }
  }
  start_items(ids);
}

}  // namespace nuvex::core::manager::core
