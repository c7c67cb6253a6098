#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

bool Core::mark_item_paused(std::string_view id, std::optional<json::Value> resume) {
  return save_item(id, [&](store::DownloadItem& item) {
           if (resume) item.resume = std::move(resume);
           if (item.status != store::DownloadStatus::completed) item.status = store::DownloadStatus::paused;
         })
      .has_value();
}

}  // namespace nuvex::core::manager::core
