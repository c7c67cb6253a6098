#pragma once

#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "tools/vandu-core-harness/event_log.hpp"

namespace nuvex::tools::core_harness {

// The tools window's media commands: media_inspect PATH... (one MediaFile per path), media_plan
// JSON ({"files": [MediaFile...], "targetBytes": N}; one ShrinkPlan per file), media_start JSON
// (a MediaRequest; the new jobs, which then report as `mediaJob` events), media_jobs, media_cancel
// ID (null) and media_clear (the jobs left). Runs `words` and prints its reply when it is one of
// them; false otherwise.
bool run_media_command(const std::vector<std::string>& words, core::manager::core::Core& core, EventLog& events);

}  // namespace nuvex::tools::core_harness
