#include "support/torrent_swarm.hpp"

#include <random>

#include "testing/fixtures/eventually.hpp"

namespace nuvex::core::manager::core::testing {

namespace tt = nuvex::testing::torrent;

// The standard fixes mt19937's output, so a seed gives the same bytes on every platform.
std::string noise(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(generator() & 0xff);
  return out;
}

// A failed step returns early and leaves `seed` null, which ready() reports as false.
TorrentSwarm::TorrentSwarm(tt::TorrentContent content_of, std::uint64_t upload_limit) : torrent(std::move(content_of)) {
  auto started = tt::TrackerStandIn::start();
  if (!started) return;
  tracker = std::move(*started);
  tt::MakeTorrentOptions options;
  options.trackers = {tracker->announce_url()};
  made = tt::make_torrent(torrent, options);
  if (!tt::write_content(content.path(), torrent)) return;
  tt::LocalSeedOptions seeding_options;
  seeding_options.trackers = {tracker->announce_url()};
  seeding_options.upload_limit = upload_limit;
  auto seeding = tt::LocalSeed::start(made.bytes, content.path(), seeding_options);
  if (seeding) seed = std::move(*seeding);
}

tt::TorrentContent TorrentSwarm::single_file(std::size_t size) {
  return {"movie.bin", {{{"movie.bin"}, noise(size, 7)}}, true};
}

// Different seeds keep the two files' bytes different.
tt::TorrentContent TorrentSwarm::album() {
  return {"Album", {{{"a.bin"}, noise(40000, 1)}, {{"sub", "b.bin"}, noise(70000, 2)}}, false};
}

// A null seed answers false at once, before the tracker is touched.
bool TorrentSwarm::ready() const {
  return seed && nuvex::testing::fixtures::eventually([&] { return !tracker->peers_of(made.info_hash).empty(); },
                                                      std::chrono::seconds(30));
}

}  // namespace nuvex::core::manager::core::testing
