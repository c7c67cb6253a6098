#pragma once

#include <optional>
#include <string>

#include "nuvex-core/capture/captured_headers.hpp"

namespace nuvex::core::manager::capture::detail {

// A stream's headers as the extension sends them, with the Referer taken out: the value of the
// first header named "referer" (any ASCII case) and every other header in order, each "referer"
// header removed.
struct RefererSplit {
  std::optional<std::string> referer;
  nuvex::core::capture::HeaderPairs headers;
};

RefererSplit split_referer(const nuvex::core::capture::HeaderPairs& headers);

}  // namespace nuvex::core::manager::capture::detail
