#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"

// What the application sees of a torrent's metainfo: its hash, its name and its files.
namespace nuvex::torrent {

struct TorrentFile {
  std::uint64_t index = 0;  // the number a file choice names
  std::string path;         // relative to the torrent's folder, components joined by "/", valid UTF-8
  std::uint64_t size = 0;
  bool operator==(const TorrentFile&) const = default;
};

struct TorrentInfo {
  std::string info_hash;  // 40 lower-case hex digits
  std::string name;       // "torrent" when the metainfo has none
  std::uint64_t total_size = 0;
  std::vector<TorrentFile> files;
  bool operator==(const TorrentInfo&) const = default;
};

constexpr auto json_record(std::type_identity<TorrentFile>) {
  using json::field;
  return json::record<TorrentFile>("TorrentFile", field("index", &TorrentFile::index), field("path", &TorrentFile::path),
                                   field("size", &TorrentFile::size));
}

constexpr auto json_record(std::type_identity<TorrentInfo>) {
  using json::field;
  return json::record<TorrentInfo>("TorrentInfo", field("infoHash", &TorrentInfo::info_hash),
                                   field("name", &TorrentInfo::name), field("totalSize", &TorrentInfo::total_size),
                                   field("files", &TorrentInfo::files));
}

// The sum of the files' sizes.
std::uint64_t total_of(const std::vector<TorrentFile>& files);

// The sum of the sizes of the files whose indices are chosen (all of them when there is no choice).
std::uint64_t chosen_total(const TorrentInfo& info, const std::vector<std::uint64_t>* chosen);

}  // namespace nuvex::torrent
