#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::core {

// The name comes from torrent metadata; the item's file name is later joined to its folder to
// move and delete files, so only one safe component is kept.
bool detail::CoreMembers::set_item_file_name(std::string_view id, std::string_view name) {
  std::string safe = engine::naming::sanitize_file_name(name);
  return save_item(id, [&](store::DownloadItem& item) { item.file_name = std::move(safe); }).has_value();
}

}  // namespace nuvex::core::manager::core
