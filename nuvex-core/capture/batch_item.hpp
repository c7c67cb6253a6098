#pragma once

#include <optional>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/capture/pending_batch.hpp"

namespace nuvex::core::capture {

// One link of a page's list as the browser extension sends it: an object with `url` (a string,
// required), `filename`, `mime`, `referrer` and `text` (strings) and `fileSize` (a non-negative
// integer); a key of another JSON kind counts as absent. None without `url`. The entry's name and
// category stay empty for the batch to fill.
std::optional<BatchEntry> batch_item_from_json(const json::Value& item);

}  // namespace nuvex::core::capture
