#pragma once

#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace nuvex::tools::core_harness {

// The item commands of the details window and the trash: item_details ID (null for an unknown
// id) and restore_items ID... `ids` are the command's ids with "-" resolved. Runs `words` and
// prints its reply when it is one of them; false otherwise.
bool run_detail_command(const std::vector<std::string>& words, const std::vector<std::string>& ids,
                        core::manager::core::Core& core, EventLog& events);

}  // namespace nuvex::tools::core_harness
