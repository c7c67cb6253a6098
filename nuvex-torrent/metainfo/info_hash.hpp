#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "nuvex-torrent/metainfo/torrent_error.hpp"

namespace nuvex::torrent {

// A torrent's 20-byte (v1) info hash.
struct InfoHash {
  std::array<std::uint8_t, 20> bytes{};
  // 40 lower-case hex digits.
  std::string hex() const;
  bool operator==(const InfoHash&) const = default;
};

// 40 hex digits in either case, or 32 base32 characters (either case); anything else is
// "invalid info hash".
std::expected<InfoHash, TorrentError> parse_info_hash(std::string_view text);

}  // namespace nuvex::torrent
