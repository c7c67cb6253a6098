#pragma once

#include <optional>
#include <string_view>

#include "nuvex-engine/records/playlist_place.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::core::capture {

// The video details an output-name template is rendered from before the video is probed: the id
// that video_id_from_url reads from the address (empty without one), the title, and the place's
// playlist title, index and last index; nothing else (the address itself is not kept).
video::records::VideoInfo minimal_video_info(std::string_view title, std::string_view address,
                                             const std::optional<engine::records::PlaylistPlace>& place);

}  // namespace nuvex::core::capture
