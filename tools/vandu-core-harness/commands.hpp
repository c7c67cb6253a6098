#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "nuvex-core/manager/core/core.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace nuvex::tools::core_harness {

// Runs one line from stdin and prints its reply; false once the harness should end ("quit").
bool run_command(std::string_view line, core::manager::core::Core& core, EventLog& events);

}  // namespace nuvex::tools::core_harness
