#pragma once

#include "nuvex-base/json/text_cursor.hpp"
#include "nuvex-base/json/value.hpp"

namespace nuvex::json::detail {

// Reads the value at the cursor into a tree, counting levels against the cursor's budget.
Result<Value> parse_tree(TextCursor& cur);

}  // namespace nuvex::json::detail
