#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvex::engine::naming {

// The file name a Content-Disposition header value carries: "filename*" (RFC 5987: UTF-8 or
// Latin-1, percent-encoded) before "filename" (percent-decoded when that gives UTF-8). Not yet
// sanitized; none when the value has no usable name.
std::optional<std::string> parse_content_disposition(std::string_view value);

}  // namespace nuvex::engine::naming
