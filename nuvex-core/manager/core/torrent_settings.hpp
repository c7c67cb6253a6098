#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/manager/core/torrent_hashes.hpp"

// What the torrent session takes from the settings and from the list at its start.
namespace nuvex::core::manager::core {

// The usable entries of `connection.torrentTrackers`, in order: each trimmed, kept when it reads
// as an address with a host and the scheme http, https, udp, ws or wss, and not kept twice.
std::vector<std::string> settings_tracker_urls(const std::vector<std::string>& entries);

// Whether the saved torrent of `info_hash` (lower case) stays at the session's start: it belongs
// to an unfinished item, or some unfinished item has no hash yet and it is not a completed one's.
bool keep_saved_torrent(const TorrentHashes& hashes, std::string_view info_hash);

}  // namespace nuvex::core::manager::core
