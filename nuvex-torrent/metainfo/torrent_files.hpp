#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "nuvex-torrent/metainfo/torrent_error.hpp"
#include "nuvex-torrent/metainfo/torrent_info.hpp"

namespace libtorrent {
class torrent_info;
struct info_hash_t;
}

namespace nuvex::torrent {

// The 20-byte hash the application names a torrent by (v1; a v2-only torrent's truncated hash),
// as 40 lower-case hex digits.
std::string info_hash_hex(const libtorrent::info_hash_t& hashes);

// The `TorrentInfo` of metainfo the engine accepted. Paths lose the engine's root folder (the
// torrent's name, which the output folder already carries) and pass `contained_relative_path`;
// padding files are left out, so an index is always the engine's file index.
TorrentInfo torrent_files(std::string info_hash_hex, const libtorrent::torrent_info& metainfo);

// The `TorrentInfo` of the bytes of a .torrent file; the engine's text when they are not one.
std::expected<TorrentInfo, TorrentError> read_metainfo(std::span<const std::uint8_t> bytes);

}  // namespace nuvex::torrent
