/*
 * Stores one item's relay_compatible flag through save_item; the result is false when save_item
 * gives back no value.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

bool detail::CoreMembers::set_relay_compatible(std::string_view id, bool value) {
  return save_item(id, [&](store::DownloadItem& item) { item.relay_compatible = value; }).has_value();
}

}  // namespace nuvex::core::manager::core
