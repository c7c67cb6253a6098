#pragma once

#include <optional>
#include <string>

#include "nuvex-base/url/url.hpp"

namespace nuvex::url {

// The local path of a "file:" URL: its host empty or "localhost" (the parser already turns
// "localhost" into the empty host), its path percent-decoded to bytes ("file:///home/u/a%20b"
// gives "/home/u/a b"). None for another scheme, another machine, an opaque path, an empty path,
// and a path whose decoding would hide a "/" or a NUL byte inside a segment.
std::optional<std::string> file_url_path(const Url& url);

}  // namespace nuvex::url
