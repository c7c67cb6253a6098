#pragma once

#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace nuvex::tools::core_harness {

// The video commands: probe_video URL [CONTEXT-JSON] (the Core's probe of the page, as JSON; the
// context a RequestContext, none the empty one). Runs `words` and prints its reply when it is one
// of them; false otherwise.
bool run_video_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events);

}  // namespace nuvex::tools::core_harness
