/*
 * Writes a torrent's info hash into the stored request of its item, by way of save_item.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

bool detail::CoreMembers::record_torrent_info_hash(std::string_view id, std::string_view info_hash) {
  return save_item(id, [&](store::DownloadItem& item) {
           // The result tells only whether the item exists: without a request object nothing is
           // written, yet true is returned.
           if (!item.request) return;
           if (json::Object* request = item.request->as_object()) {
             request->insert_or_assign("infoHash", json::Value(std::string(info_hash)));
           }
         })
      .has_value();
}

}  // namespace nuvex::core::manager::core
