#pragma once

#include <optional>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/jobs/live_data.hpp"
#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::core::manager::core {

// What a checkpoint keeps in the item's `resume` for the states its job gave.

// An engine job's state as JSON; none without a state or when it cannot be written (a path that is
// not UTF-8).
std::optional<json::Value> engine_resume_value(const std::optional<engine::records::ResumeState>& state);

// A video job's record over its engine jobs' states (jobs/live_data.hpp).
using jobs::streams_resume_value;

}  // namespace nuvex::core::manager::core
