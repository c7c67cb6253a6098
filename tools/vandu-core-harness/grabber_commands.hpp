#pragma once

#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace nuvex::tools::core_harness {

// The site-grabber project commands: start_grabber JSON ({"projectId", "name", "config"}; the
// project as written), stop_grabber ID, delete_grabber_project ID, grabber_projects. The run's
// progress arrives as `grabber` events. Runs `words` and prints its reply when it is one of them;
// false otherwise.
bool run_grabber_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events);

}  // namespace nuvex::tools::core_harness
