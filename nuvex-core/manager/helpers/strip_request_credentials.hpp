#pragma once

#include <optional>

#include "nuvex-base/json/value.hpp"

namespace nuvex::core::manager::helpers {

// Takes the secrets out of a finished download's stored request, in place: an object loses its
// "cookies" and "auth" keys, and from a "headers" array every entry that is an array whose first
// element is the text "authorization" or "cookie" (ASCII case ignored); other entries keep their
// order. Any other request is left as it is.
void strip_request_credentials(std::optional<json::Value>& request);

}  // namespace nuvex::core::manager::helpers
