#pragma once

#include <functional>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace nuvex::tools::core_harness {

// An item id as typed ("-": the item added last) to the id it names.
using IdResolver = std::function<std::string(std::string)>;

// The queue and category commands: start_queue Q, stop_queue Q, upsert_queue JSON (a queue in its
// view form), delete_queue Q, move_in_queue DELTA ID..., assign_to_queue Q|none ID...,
// upsert_category JSON, delete_category C. Runs `words` and prints its reply when it is one of
// them; false otherwise.
bool run_queue_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events,
                       const IdResolver& resolve);

}  // namespace nuvex::tools::core_harness
