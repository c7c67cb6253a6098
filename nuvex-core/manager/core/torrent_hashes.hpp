#pragma once

#include <set>
#include <string>

namespace nuvex::core::manager::core {

// The info hashes of the list's torrent items, in ASCII lower case, for the torrent session's start.
struct TorrentHashes {
  std::set<std::string, std::less<>> unfinished;  // items not completed
  std::set<std::string, std::less<>> completed;
  bool hash_missing = false;  // a torrent item not completed has no hash recorded
};

}  // namespace nuvex::core::manager::core
