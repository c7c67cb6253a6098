/*
 * Records the end of a download on its item, as failed when an error text is given and as
 * completed otherwise. settle_completed() passes the scan's threat text here and reads the
 * resulting status to choose its event.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/unix_time.hpp"
#include "nuvex-core/manager/helpers/strip_request_credentials.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

std::optional<store::DownloadItem> Core::finish_item(std::string_view id, std::optional<std::string> error) {
  return m_->save_item(id, [&](store::DownloadItem& item) {
    item.finished_at = unix_millis_now();
    if (error) {
      items::set_item_status(item, store::DownloadStatus::failed, "finished with an error");
      item.error = std::move(error);
    } else {
      items::set_item_status(item, store::DownloadStatus::completed, "finished");
      // Clears an error left by an earlier attempt. Request credentials are stripped on this
      // branch alone; a failed item keeps its request unchanged.
      item.error.reset();
      helpers::strip_request_credentials(item.request);
    }
  });
}

}  // namespace nuvex::core::manager::core
