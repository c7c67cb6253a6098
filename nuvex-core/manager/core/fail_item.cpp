/*
 * Marks an item failed through save_item() and returns what that gives; handle_job_finished()
 * announces the failure only if an item comes back.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

std::optional<store::DownloadItem> detail::CoreMembers::fail_item(std::string_view id, std::string error,
                                                                  std::optional<json::Value> resume,
                                                                  std::optional<bool> resumable) {
  return save_item(id, [&](store::DownloadItem& item) {
    items::set_item_status(item, store::DownloadStatus::failed, "job failed");
    item.error = std::move(error);
    // An absent value keeps what the item already has, so a failure without new resume data does
    // not erase earlier progress. The same goes for resumable.
    if (resume) item.resume = std::move(resume);
    if (resumable) item.resumable = resumable;
  });
}

}  // namespace nuvex::core::manager::core
