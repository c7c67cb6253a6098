#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/unix_time.hpp"
#include "nuvex-core/manager/helpers/strip_request_credentials.hpp"

namespace nuvex::core::manager::core {

std::optional<store::DownloadItem> Core::finish_item(std::string_view id, std::optional<std::string> error) {
  return save_item(id, [&](store::DownloadItem& item) {
    item.finished_at = unix_millis_now();
    if (error) {
      item.status = store::DownloadStatus::failed;
      item.error = std::move(error);
    } else {
      item.status = store::DownloadStatus::completed;
      item.error.reset();
      helpers::strip_request_credentials(item.request);
    }
  });
}

}  // namespace nuvex::core::manager::core
