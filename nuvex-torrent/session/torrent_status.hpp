#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"

// What the session reports of one torrent: its live state, its connected peers, its pieces.
namespace nuvex::torrent {

// 0 checking the data on disk, 1 live (downloading or fetching its metadata), 2 live and finished
// (or seeding), 3 paused, 4 in error.
enum class TorrentState : std::uint8_t { Checking = 0, Live = 1, Finished = 2, Paused = 3, Error = 4 };

struct TorrentStatus {
  std::optional<std::uint64_t> eta_secs;  // only while live, unfinished and receiving
  std::optional<std::string> error;
  std::optional<std::string> name;
  std::uint64_t downloaded = 0;  // of the chosen files
  std::uint64_t uploaded = 0;
  std::uint64_t total = 0;  // of the chosen files; 0 while the metadata is unknown
  std::uint64_t download_speed = 0;  // bytes per second
  std::uint64_t upload_speed = 0;
  std::uint32_t peers = 0;  // connected
  bool finished = false;
  TorrentState state = TorrentState::Checking;
  bool operator==(const TorrentStatus&) const = default;
};

struct TorrentPeer {
  std::string address;  // "1.2.3.4:6881", "[::1]:6881"
  std::optional<std::string> client;
  std::uint64_t received = 0;
  bool operator==(const TorrentPeer&) const = default;
};

struct PieceMap {
  std::vector<float> map;  // per bucket, the share of its pieces present
  std::uint32_t total = 0;
  std::uint32_t done = 0;
  bool operator==(const PieceMap&) const = default;
};

constexpr auto json_record(std::type_identity<PieceMap>) {
  using json::field;
  return json::record<PieceMap>("PieceMap", field("total", &PieceMap::total), field("done", &PieceMap::done),
                                field("map", &PieceMap::map));
}

// The engine's speed (bytes per second, an int) as ours: negative becomes 0.
std::uint64_t speed_from_engine(long long bytes_per_second);

// Seconds to completion at `speed`; none when finished or slower than 1 byte per second.
std::optional<std::uint64_t> eta_seconds(std::uint64_t total, std::uint64_t downloaded, std::uint64_t speed,
                                         bool finished);

// Folds the have-bits (piece i: byte i / 8, bit 7 - i % 8; bits past the data absent) of `total`
// pieces into at most `buckets` buckets (one when 0 are asked).
PieceMap fold_pieces(std::span<const std::uint8_t> have, std::uint32_t total, std::uint32_t buckets);

// Orders peers by bytes received, most first, then by address bytewise.
void sort_peers(std::vector<TorrentPeer>& peers);

// A rate limit as the engine takes it: 0 none, else at most 2147483647 bytes per second.
int engine_rate_limit(std::uint64_t bytes_per_second);

}  // namespace nuvex::torrent
