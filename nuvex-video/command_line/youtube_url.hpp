#pragma once

#include <string_view>

namespace nuvex::video::command_line {

// Whether the address is a YouTube page: its host (letter case aside) is the short-link host, or
// ends with the main domain or the embedding domain (a plain comparison of the last characters).
// False for an address that does not parse or has no host.
bool is_youtube_url(std::string_view address);

}  // namespace nuvex::video::command_line
