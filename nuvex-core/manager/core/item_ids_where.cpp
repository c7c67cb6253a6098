#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

std::vector<std::string> Core::item_ids_where(const std::function<bool(const store::DownloadItem&)>& pick) const {
  std::vector<std::string> ids;
  std::lock_guard lock(state_mutex_);
  for (const auto& [id, item] : state_.items) {
    if (pick(item)) ids.push_back(id);
  }
  return ids;
}

}  // namespace nuvex::core::manager::core
