#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvex::core::capture {

// The video id a YouTube address carries (normalized host youtu.be, music.youtube.com or
// youtube.com, nothing else): a short link's first path segment; else the first "v" pair of the
// query, decoded (an empty one gives none and ends the search); else the second segment of a path
// under "/live/", "/embed/" or "/shorts/". An empty id is none.
std::optional<std::string> video_id_from_url(std::string_view address);

}  // namespace nuvex::core::capture
