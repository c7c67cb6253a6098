#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/hugging_face.hpp"

namespace nuvex::core::hub {

// The "Authorization" value ("Bearer " and the token) a download of `url` should gain, or none.
// Only a file download ("/resolve/" in its path) on the endpoint's origin qualifies, or, with the
// built-in endpoint, an https address on the public hub's host, its "www." form or its short host.
// A request that already names an authorization header (any case) keeps it and gains nothing. A
// token that may not travel to the address (`may_carry_token`) is withheld, and that is logged
// once for the request, without the token.
std::optional<std::string> hub_download_authorization(std::string_view url,
                                                      std::span<const std::pair<std::string, std::string>> headers,
                                                      const settings::HuggingFace& section,
                                                      const platform::Environment& env);

}  // namespace nuvex::core::hub
