#pragma once

#include <chrono>
#include <string_view>

namespace nuvex::core::manager::core {

// How long an inspection waits for a magnet's metadata before it gives up with the text below.
inline constexpr auto kTorrentMetadataBound = std::chrono::minutes(5);
inline constexpr std::string_view kTorrentMetadataTimeout = "no peer sent this torrent's metadata within 5 minutes";

}  // namespace nuvex::core::manager::core
