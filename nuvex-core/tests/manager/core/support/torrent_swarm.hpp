#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "testing/fixtures/temp_dir.hpp"
#include "testing/torrent/local_seed.hpp"
#include "testing/torrent/make_torrent.hpp"
#include "testing/torrent/tracker_stand_in.hpp"

namespace nuvex::core::manager::core::testing {

// Bytes that look random, the same for the same seed.
std::string noise(std::size_t size, unsigned seed);

// A torrent seeded on 127.0.0.1 and announced to a tracker stand-in that its metainfo names.
struct TorrentSwarm {
  std::unique_ptr<nuvex::testing::torrent::TrackerStandIn> tracker;
  nuvex::testing::fixtures::TempDir content = *nuvex::testing::fixtures::TempDir::create("swarm-content");
  nuvex::testing::torrent::TorrentContent torrent;
  nuvex::testing::torrent::MadeTorrent made;
  std::unique_ptr<nuvex::testing::torrent::LocalSeed> seed;

  // Seeds `torrent`, sending at most `upload_limit` bytes per second (0: no limit).
  explicit TorrentSwarm(nuvex::testing::torrent::TorrentContent torrent, std::uint64_t upload_limit = 0);
  // A single file "movie.bin" of `size` bytes.
  static nuvex::testing::torrent::TorrentContent single_file(std::size_t size);
  // "Album": "a.bin" and "sub/b.bin".
  static nuvex::testing::torrent::TorrentContent album();
  // Whether the seed runs and the tracker knows it.
  bool ready() const;
  // The content of the file at `index` of the torrent.
  const std::string& file_content(std::size_t index) const { return torrent.files.at(index).content; }
};

}  // namespace nuvex::core::manager::core::testing
