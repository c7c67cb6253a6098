#pragma once

#include <functional>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace nuvex::tools::core_harness {

// The item-editing commands: `update_item ID JSON` (replies the saved item) and `move_to_folder DIR
// ID...` (replies [moved, stayed]). `resolve` turns an id word into the item's id ("-": the item
// added last). Runs `words` and prints its reply when it is one of them; false otherwise.
bool run_item_edit_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events,
                           const std::function<std::string(const std::string&)>& resolve);

}  // namespace nuvex::tools::core_harness
