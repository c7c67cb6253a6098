#pragma once

#include <string_view>

namespace nuvex::core::capture {

// Whether a text is a torrent link the program fetches itself: trimmed of white space and in
// ASCII lower case, it names a torrent (DownloadKind::from_url) and starts with "magnet:",
// "http://" or "https://". A local path ending in ".torrent" is not one.
bool is_torrent_link(std::string_view text);

}  // namespace nuvex::core::capture
