/*
 * Checks torrent_live_details with a real session that downloads from a seed on loopback.
 * SlowTorrent writes the content, seeds it at a limited rate and starts the session; downloading
 * then adds the magnet and waits for the first bytes. The tests hand in the time themselves, so
 * the sampling interval is exact although the byte counts come from live traffic.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/manager/jobs/torrent_live.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"
#include "support/live_job.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/torrent/local_seed.hpp"
#include "testing/torrent/make_torrent.hpp"

namespace nuvex::core::manager::jobs {
namespace {

namespace fx = nuvex::testing::fixtures;
namespace tt = nuvex::testing::torrent;
using namespace std::chrono_literals;

// A downloader that fetches a slowly seeded file from a seed on 127.0.0.1, so it stays live with
// one peer for the whole test.
struct SlowTorrent {
  // Members are destroyed in reverse order, so the folders declared first outlive the seed and the
  // session that work in them. The torrent is made from file and so has to be declared after it.
  fx::TempDir content = *fx::TempDir::create("live-content");
  fx::TempDir state = *fx::TempDir::create("live-state");
  fx::TempDir out = *fx::TempDir::create("live-out");
  tt::TorrentContent file{"slow.bin", {{{"slow.bin"}, std::string(2000000, 's')}}, true};
  tt::MadeTorrent made = tt::make_torrent(file);
  std::unique_ptr<tt::LocalSeed> seed;
  std::shared_ptr<torrent::TorrentSession> session;

  SlowTorrent() {
    // ASSERT macros cannot be used in a constructor, so failures are only recorded here and leave
    // seed or session null; downloading checks both.
    EXPECT_TRUE(tt::write_content(content.path(), file));
    tt::LocalSeedOptions options;
    // The limit is a fiftieth of the 2000000 bytes, which keeps the transfer going while the
    // samples are taken.
    options.upload_limit = 40000;
    auto seeding = tt::LocalSeed::start(made.bytes, content.path(), options);
    EXPECT_TRUE(seeding) << (seeding ? "" : seeding.error());
    if (seeding) seed = std::move(*seeding);
    auto started = torrent::TorrentSession::start(state.path(), [](std::string_view) { return true; },
                                                  torrent::SessionOptions::loopback());
    EXPECT_TRUE(started);
    if (started) session = std::move(*started);
  }
  ~SlowTorrent() {
    // Stops the session while the seed and the folders still exist.
    if (session) session->stop();
  }
  // Adds the seed's magnet and waits until a peer has sent something.
  bool downloading() {
    if (!seed || !session) return false;
    auto added = session->add_torrent(engine::records::torrent_source::Url{seed->magnet()}, out.path(), std::nullopt, false);
    if (!added) return false;
    return fx::eventually(
        [&] {
          auto peers = session->peers(made.info_hash);
          // A connected peer may not have sent anything yet, so the wait asks for received bytes
          // as well.
          return !peers.empty() && peers.front().received > 0;
        },
        60s);
  }
};

TEST(TorrentLiveDetailsOfASession, SpeedsStartAt0AndAreResampledOnlyAfter400Ms) {
  SlowTorrent t;
  ASSERT_TRUE(t.downloading());
  // All three calls below use this one job, so the later ones can be measured against the first
  // sample.
  auto control = std::make_shared<TorrentJobControl>(t.made.info_hash);
  const RunningJob job{running_job::Task{control}};
  // The starting point is arbitrary; the checks depend only on the distance from it.
  const concurrency::Clock::time_point t0{1h};

  std::optional<TorrentLive> first = torrent_live_details(job, t.session.get(), t0);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->peers.size(), 1U);
  // There is no earlier sample to compare with, so the speed is 0 even though bytes have arrived.
  EXPECT_EQ(first->peers[0].speed, 0U);
  ASSERT_TRUE(first->pieces);
  EXPECT_GT(first->pieces->total, 0U);
  EXPECT_LE(first->pieces->map.size(), kPieceMapBuckets);

  // Bytes keep coming, but 0.2 s later the speeds are those of the last sample.
  const std::uint64_t at_first = first->peers[0].downloaded;
  // Waits until the count has really grown, so the 0 checked next cannot come from a stalled
  // transfer.
  ASSERT_TRUE(fx::eventually([&] { return t.session->peers(t.made.info_hash).front().received > at_first; }, 30s));
  std::optional<TorrentLive> soon = torrent_live_details(job, t.session.get(), t0 + 200ms);
  ASSERT_TRUE(soon && soon->peers.size() == 1);
  EXPECT_EQ(soon->peers[0].speed, 0U);

  // One second after the first sample: the bytes since then, per second.
  std::optional<TorrentLive> later = torrent_live_details(job, t.session.get(), t0 + 1s);
  ASSERT_TRUE(later && later->peers.size() == 1);
  // With exactly one second between the samples the byte difference is the speed: 30000 and then
  // 70000 bytes give 40000. It also shows that the call at 200 ms did not replace the first
  // sample.
  EXPECT_EQ(later->peers[0].speed, later->peers[0].downloaded - at_first);
  EXPECT_GT(later->peers[0].speed, 0U);
}

TEST(TorrentLiveDetailsOfASession, NoneForAnotherKindOrATorrentWithoutAHashYet) {
  SlowTorrent t;
  ASSERT_TRUE(t.session);
  testing::LiveJob engine_job;
  EXPECT_EQ(torrent_live_details(engine_job.running(), t.session.get(), {}), std::nullopt);
  // An empty hash stands for a torrent whose hash is not known yet.
  const RunningJob unhashed{running_job::Task{std::make_shared<TorrentJobControl>(std::string())}};
  EXPECT_EQ(torrent_live_details(unhashed, t.session.get(), {}), std::nullopt);
  // A hash the session does not hold: no peers and no pieces, but an answer.
  const RunningJob unknown{running_job::Task{std::make_shared<TorrentJobControl>(std::string(40, 'd'))}};
  std::optional<TorrentLive> live = torrent_live_details(unknown, t.session.get(), {});
  ASSERT_TRUE(live);
  EXPECT_TRUE(live->peers.empty());
  EXPECT_FALSE(live->pieces);
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
