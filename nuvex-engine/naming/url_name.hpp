#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/url/url.hpp"

namespace nuvex::engine::naming {

// The base name of a stream download whose address gives none.
inline constexpr std::string_view kStreamFallbackName = "video";

// The last non-empty segment of the address's path, percent-decoded (ill-formed UTF-8 as
// U+FFFD); none for an address without a hierarchical path or a segment of only white space.
// Query and fragment never take part. Not yet sanitized.
std::optional<std::string> name_from_url(const url::Url& address);

// The base name of a stream download: the address's name without a playlist or manifest
// extension (".m3u8", ".m3u", ".mpd", any letter case), cleaned like every file name; "video"
// when nothing is left.
std::string media_base_name(const url::Url& address);

}  // namespace nuvex::engine::naming
