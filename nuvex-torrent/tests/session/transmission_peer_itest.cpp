#include <gtest/gtest.h>

#include "support/swarm.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/torrent/local_seed.hpp"
#include "testing/torrent/tracker_stand_in.hpp"
#include "testing/torrent/transmission_peer.hpp"

// Another client on the other end: transmission-cli seeding to a session of ours and downloading
// from one, the peers meeting through the tracker stand-in on 127.0.0.1. Each case takes about
// 12 s, most of it Transmission's own timers (it rechokes its peers every 10 s).
namespace nuvex::torrent {
namespace {

namespace fx = testing::fixtures;
namespace tt = testing::torrent;
using test::Downloader;
using test::file_source;
using test::noise;

constexpr auto kBound = std::chrono::seconds(60);

// A torrent announcing to its own tracker stand-in, its content in `content` and the .torrent
// file beside it for transmission-cli.
struct Swarm {
  std::unique_ptr<tt::TrackerStandIn> tracker = *tt::TrackerStandIn::start();
  fx::TempDir content = *fx::TempDir::create("swarm-content");
  fx::TempDir files = *fx::TempDir::create("swarm-torrent");
  tt::TorrentContent torrent;
  tt::MadeTorrent made;

  explicit Swarm(tt::TorrentContent c) : torrent(std::move(c)) {
    tt::MakeTorrentOptions options;
    options.trackers = {tracker->announce_url()};
    options.piece_size = 64 * 1024;
    made = tt::make_torrent(torrent, options);
    EXPECT_TRUE(fx::write_text_file(torrent_file(), made.bytes));
  }
  std::filesystem::path torrent_file() const { return files / "swarm.torrent"; }
  // Whether the tracker has heard from the peer on `port`.
  bool heard(std::uint16_t port) const { return tracker->peers_of(made.info_hash).contains(port); }
  // Every file of the torrent under `parent` has its content's SHA-256.
  void expect_content_in(const std::filesystem::path& parent) const {
    for (const auto& f : torrent.files) {
      auto path = parent / torrent.name;
      if (!torrent.single_file) {
        for (const auto& part : f.path) path /= part;
      }
      EXPECT_EQ(fx::sha256_file_hex(path).value_or("unreadable"), fx::sha256_hex(f.content)) << path;
    }
  }
};

// Starts Transmission and waits for its first announce. transmission-cli at times ends by itself
// just after it has checked its data, before announcing (seen with the whole suite running beside
// it); a peer that ended so is started again, at most three times in all.
std::expected<std::unique_ptr<tt::TransmissionPeer>, testing::launchers::LaunchError> start_announced(
    const Swarm& swarm, const std::filesystem::path& folder, tt::TransmissionRole role) {
  std::string said;
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto peer = tt::TransmissionPeer::start(swarm.torrent_file(), folder, role);
    if (!peer) return peer;
    const std::uint16_t port = (*peer)->port();
    if (fx::eventually([&] { return swarm.heard(port) || !(*peer)->running(); }, kBound) && swarm.heard(port)) {
      return peer;
    }
    said = (*peer)->log_tail();
    if ((*peer)->running()) break;  // running without announcing: not the early end
  }
  return std::unexpected(testing::launchers::LaunchError::failure("transmission-cli never announced:\n" + said));
}

// Not a whole number of pieces, so the last one is short.
tt::TorrentContent one_file() { return {"data.bin", {{{"data.bin"}, noise(3 * 64 * 1024 * 8 + 4321, 7)}}, true}; }
tt::TorrentContent album() {
  return {"Album", {{{"a.bin"}, noise(300000, 1)}, {{"sub", "b.bin"}, noise(150000, 2)}, {{"c.bin"}, noise(9, 3)}}};
}

TEST(TransmissionPeer, OurSessionDownloadsWhatTransmissionSeeds) {
  for (auto content : {one_file(), album()}) {
    SCOPED_TRACE(content.name);
    Swarm swarm(content);
    ASSERT_TRUE(tt::write_content(swarm.content.path(), swarm.torrent));
    // Transmission announces once it has checked its data; our session, announcing after it,
    // hears of it and dials it.
    NUVEX_LAUNCH_OR_SKIP(seed, start_announced(swarm, swarm.content.path(), tt::TransmissionRole::seed));
    Downloader d;
    ASSERT_TRUE(d.session);
    auto hash = d.session->add_torrent(file_source(swarm.made.bytes), d.out.path(), std::nullopt, false);
    ASSERT_TRUE(hash) << hash.error().text();
    ASSERT_TRUE(d.finished(*hash, kBound)) << seed.log_tail();
    swarm.expect_content_in(d.out.path());
  }
}

TEST(TransmissionPeer, TransmissionDownloadsWhatOurSessionSeeds) {
  for (auto content : {one_file(), album()}) {
    SCOPED_TRACE(content.name);
    Swarm swarm(content);
    ASSERT_TRUE(tt::write_content(swarm.content.path(), swarm.torrent));
    auto out = fx::TempDir::create("transmission-out");
    ASSERT_TRUE(out);
    // Transmission never dials a loopback peer the tracker names, so our seed announces after it
    // and dials it.
    NUVEX_LAUNCH_OR_SKIP(leech, start_announced(swarm, out->path(), tt::TransmissionRole::download));
    auto seed = tt::LocalSeed::start(swarm.made.bytes, swarm.content.path());
    ASSERT_TRUE(seed) << seed.error();
    ASSERT_TRUE(leech.wait_complete(kBound)) << leech.log_tail();
    swarm.expect_content_in(out->path());
  }
}

}  // namespace
}  // namespace nuvex::torrent
