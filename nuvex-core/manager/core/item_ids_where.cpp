#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

std::vector<std::string> Core::item_ids_where(const std::function<bool(const store::DownloadItem&)>& pick) const {
  std::vector<std::string> ids;
  std::lock_guard lock(m_->state_mutex_);
  for (const auto& [id, item] : m_->state_.items) {
    if (pick(item)) ids.push_back(id);
  }
  return ids;
}

}  // namespace nuvex::core::manager::core
