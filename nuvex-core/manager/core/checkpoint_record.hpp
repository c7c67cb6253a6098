#pragma once

#include <optional>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::core::manager::core {

// What a checkpoint keeps in the item's `resume` for the states its job gave.

// An engine job's state as JSON; none without a state or when it cannot be written (a path that is
// not UTF-8).
std::optional<json::Value> engine_resume_value(const std::optional<engine::records::ResumeState>& state);

// A video job's record {"streams": {<file name>: <state>, ...}} over its engine jobs' states in
// list order: a stream without a state or without a file name in its final path is left out, a
// later stream of the same file name replaces an earlier one (names not UTF-8 get U+FFFD). None when
// no stream is left, and none for the whole job when any state cannot be written.
std::optional<json::Value> streams_resume_value(const std::vector<std::optional<engine::records::ResumeState>>& states);

}  // namespace nuvex::core::manager::core
