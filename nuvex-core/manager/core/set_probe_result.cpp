/*
 * Stores what a probe learned about a download in its item through save_item, and returns false
 * when the id is unknown.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

bool detail::CoreMembers::set_probe_result(std::string_view id, std::string_view final_url,
                                           std::optional<std::uint64_t> size, bool resumable) {
  return save_item(id, [&](store::DownloadItem& item) {
           item.final_url = std::string(final_url);
           // A probe without a size keeps the size already known, while the address and the
           // resumable flag are overwritten each time.
           if (size) item.size = size;
           item.resumable = resumable;
         })
      .has_value();
}

}  // namespace nuvex::core::manager::core
