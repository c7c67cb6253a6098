#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

void Core::restore_items(const std::vector<std::string>& ids) {
  // Only the trashed flag changes: status, folder, queue and position stay. An item that is not
  // in the trash is still stored and announced; an unknown id does nothing.
  for (const std::string& id : ids) (void)m_->save_item(id, [](store::DownloadItem& item) { item.trashed = false; });
}

}  // namespace nuvex::core::manager::core
