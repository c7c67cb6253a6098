#pragma once

#include <string>
#include <vector>

#include "nuvex-base/json/value.hpp"

// Key paths of a settings patch ("downloads.maxConnections"), for texts that name what a patch
// got wrong.
namespace nuvex::core::settings {

// The paths of the patch's leaves (a value that is not an object, or an empty object), depth
// first in key order; none for a patch that is not an object.
std::vector<std::string> patch_leaf_paths(const json::Value& patch);

// The patch reduced to the one leaf at `path` (as patch_leaf_paths names it).
json::Value patch_with_only(const json::Value& patch, const std::string& path);

// The paths of the patch's keys that `document` (the tree after the patch was applied and read
// back) does not hold: keys the document does not know, which reading passed over.
std::vector<std::string> dropped_patch_keys(const json::Value& patch, const json::Value& document);

}  // namespace nuvex::core::settings
