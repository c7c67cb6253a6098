#pragma once

#include "nuvex-base/json/value.hpp"

namespace nuvex::core::settings {

// Merges `patch` into `target`: when both are objects, each key of the patch is merged into the
// target's value at that key (added when missing); in every other case the target becomes a
// copy of the patch, whatever its kind, null included (null never deletes a key).
void merge_json(json::Value& target, const json::Value& patch);

}  // namespace nuvex::core::settings
