#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::tools::core_harness {

// A new item for an address, as the add paths build it: a new id, the kind the address names,
// the address's own file name (sanitised; empty when it has none), its category and that
// category's folder, the stored request, the next position of the queue and the default
// connections.
core::store::DownloadItem new_item(core::manager::core::Core& core, std::string_view url,
                                   std::optional<std::string> queue_id);

}  // namespace nuvex::tools::core_harness
