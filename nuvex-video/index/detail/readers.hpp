#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "nuvex-video/index/media_index.hpp"

namespace nuvex::video::index::detail {

// The reader of each layout, from the very start of the stream.
MediaIndexRead read_mp4_index(std::string_view prefix);
MediaIndexRead read_webm_index(std::string_view prefix, std::optional<std::uint64_t> total_size);

}  // namespace nuvex::video::index::detail
