#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

bool detail::CoreMembers::mark_item_paused(std::string_view id, std::optional<json::Value> resume) {
  return save_item(id, [&](store::DownloadItem& item) {
           if (resume) item.resume = std::move(resume);
           if (item.status != store::DownloadStatus::completed) {
             items::set_item_status(item, store::DownloadStatus::paused, "job paused");
           }
         })
      .has_value();
}

}  // namespace nuvex::core::manager::core
