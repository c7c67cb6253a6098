/*
 * Adds up file sizes, for a whole list or for a choice of indices.
 */
#include "nuvex-torrent/metainfo/torrent_info.hpp"

#include <algorithm>

namespace nuvex::torrent {

std::uint64_t total_of(const std::vector<TorrentFile>& files) {
  std::uint64_t total = 0;
  for (const auto& f : files) total += f.size;
  return total;
}

std::uint64_t chosen_total(const TorrentInfo& info, const std::vector<std::uint64_t>* chosen) {
  if (chosen == nullptr) return info.total_size;
  std::uint64_t total = 0;
  for (const auto& f : info.files) {
    // Looping over the files counts an index chosen twice only once and ignores an index no file
    // has.
    if (std::find(chosen->begin(), chosen->end(), f.index) != chosen->end()) total += f.size;
  }
  return total;
}

}  // namespace nuvex::torrent
