#pragma once

#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace nuvex::tools::core_harness {

// The settings and file commands: update_settings JSON, toggle_speed_limiter, export_settings
// PATH, import_settings PATH, export_list PATH, export_diagnostics PATH. Runs `words` and prints
// its reply when it is one of them; false otherwise. Errors show their whole chain.
bool run_settings_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events);

}  // namespace nuvex::tools::core_harness
