/*
 * Runs a seed and a downloading session in one process and checks what the download leaves on
 * disk, in the session's counters and in its state folder. Most cases build the seeded album, add
 * it to a Downloader through the seed's magnet or the .torrent bytes, wait for it to finish and
 * compare SHA-256 sums. Others stop and restart the session, cancel an inspection or look at the
 * tracker list. Network and engine work goes on in the background, so results that may come late
 * are polled with a time bound.
 */
#include <gtest/gtest.h>

#include <thread>

#include "nuvex-torrent/state/state_files.hpp"
#include "support/swarm.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/torrent/local_seed.hpp"
#include "testing/torrent/tracker_stand_in.hpp"

namespace nuvex::torrent {
namespace {

namespace fx = testing::fixtures;
namespace tt = testing::torrent;
using test::Downloader;
using test::file_source;
using test::noise;
using test::url_source;

// An album of three files and its seed on 127.0.0.1, announced to a tracker stand-in.
struct SeededAlbum {
  std::unique_ptr<tt::TrackerStandIn> tracker = *tt::TrackerStandIn::start();
  fx::TempDir content = *fx::TempDir::create("seed-content");
  // The sizes add up to 40000 + 70000 + 5000 = 115000 bytes, and to 45000 without b.bin; the tests
  // below rely on both totals. The different noise seeds give each file its own bytes, so a mix-up
  // of files shows in the sums.
  tt::TorrentContent album{"Album", {{{"a.bin"}, noise(40000, 1)}, {{"sub", "b.bin"}, noise(70000, 2)},
                                     {{"c.bin"}, noise(5000, 3)}}};
  tt::MadeTorrent made;
  // Declared after the tracker and the content folder, so it is destroyed before both and never
  // outlives what it uses.
  std::unique_ptr<tt::LocalSeed> seed;

  // The content must be on disk before the seed starts over it, and the tracker is added to the
  // seed's options before that start. Checks here are EXPECT because gtest's fatal assertions
  // cannot be used in a constructor; a seed that fails to start stays null, which the tests assert
  // on first.
  explicit SeededAlbum(tt::MakeTorrentOptions options = {}, tt::LocalSeedOptions seed_options = {}) {
    made = tt::make_torrent(album, options);
    EXPECT_TRUE(tt::write_content(content.path(), album));
    seed_options.trackers.push_back(tracker->announce_url());
    auto started = tt::LocalSeed::start(made.bytes, content.path(), seed_options);
    EXPECT_TRUE(started) << (started ? "" : started.error());
    if (started) seed = std::move(*started);
  }
  // Waits up to 30 seconds for the tracker to list some peer of this torrent. Called before a
  // downloader exists, so the peer it finds is the seed.
  bool announced() const {
    return fx::eventually([&] { return !tracker->peers_of(made.info_hash).empty(); }, std::chrono::seconds(30));
  }
};

// The fallback text can never equal a hex digest, so a missing file fails the comparison and is
// reported there instead of ending the test.
std::string sha_of(const std::filesystem::path& p) { return fx::sha256_file_hex(p).value_or("unreadable"); }

TEST(TwoSessions, AMadeTorrentCompletesIntoItsOwnFolderWithTheRightBytes) {
  SeededAlbum swarm;
  // The downloader starts only after the seed is listed, so its own first announce can already be
  // answered with a peer.
  ASSERT_TRUE(swarm.seed && swarm.announced());
  Downloader d;
  ASSERT_TRUE(d.session);
  d.session->set_trackers({swarm.tracker->announce_url()});
  auto hash = d.session->add_torrent(url_source(swarm.seed->magnet()), d.out.path(), std::nullopt, false);
  ASSERT_TRUE(hash) << hash.error().text();
  EXPECT_EQ(*hash, swarm.made.info_hash);
  ASSERT_TRUE(d.finished(*hash));
  for (const auto& f : swarm.album.files) {
    auto path = d.out / "Album";
    for (const auto& part : f.path) path /= part;
    EXPECT_EQ(sha_of(path), fx::sha256_hex(f.content)) << path;
  }
  auto status = d.session->torrent_status(*hash);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->total, 115000U);
  EXPECT_EQ(status->downloaded, 115000U);
  EXPECT_EQ(status->name, "Album");
  auto map = d.session->piece_map(*hash, 160);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->done, map->total);
}

// The magnet is built from the hash alone, so the extra tracker is the one place in this test that
// names the seed. That is why the seed must have announced before the inspection begins.
TEST(TwoSessions, AMagnetResolvesThroughTheTrackerGivenAsAnExtraTracker) {
  SeededAlbum swarm;
  ASSERT_TRUE(swarm.seed && swarm.announced());
  Downloader d;
  d.session->set_trackers({swarm.tracker->announce_url()});
  auto info = d.session->inspect(url_source(tt::magnet_of(swarm.made.info_hash)));
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(info->info_hash, swarm.made.info_hash);
  EXPECT_EQ(info->name, "Album");
  EXPECT_EQ(info->total_size, 115000U);
  ASSERT_EQ(info->files.size(), 3U);
  // The path parts sub and b.bin come back joined by a slash and without the torrent's name in
  // front.
  EXPECT_EQ(info->files[1].path, "sub/b.bin");
  // The scratch torrent is gone; nothing was saved.
  EXPECT_TRUE(fx::eventually([&] { return d.session->counters().engine_torrents == 0; }));
  EXPECT_FALSE(std::filesystem::exists(d.state / (swarm.made.info_hash + ".torrent")));
}

// No wait for the announce is needed, as the seed's own magnet tells the engine where the seed is.
// Two adds with a single metadata lookup show that the second was answered from what the first had
// resolved.
TEST(TwoSessions, ASecondAddTakesTheMetadataFromTheResolvedMap) {
  SeededAlbum swarm;
  ASSERT_TRUE(swarm.seed);
  Downloader d;
  const auto magnet = swarm.seed->magnet();
  auto first = d.session->add_torrent(url_source(magnet), d.out.path(), std::nullopt, true);
  ASSERT_TRUE(first) << first.error().text();
  auto second = d.session->add_torrent(url_source(magnet), d.out.path(), std::nullopt, true);
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(d.session->counters().metadata_lookups, 1U);
  EXPECT_EQ(d.session->counters().resolved_entries, 1U);
}

TEST(TwoSessions, ChosenFilesOnlyAndTheirTotals) {
  SeededAlbum swarm;
  ASSERT_TRUE(swarm.seed);
  Downloader d;
  // The numbers are indexes into the torrent's file list: 0 is a.bin and 2 is c.bin, so the totals
  // below are 40000 + 5000 = 45000.
  auto hash = d.session->add_torrent(url_source(swarm.seed->magnet()), d.out.path(), std::vector<std::uint64_t>{0, 2},
                                     false);
  ASSERT_TRUE(hash) << hash.error().text();
  ASSERT_TRUE(d.finished(*hash));
  EXPECT_EQ(sha_of(d.out / "Album/a.bin"), fx::sha256_hex(swarm.album.files[0].content));
  EXPECT_EQ(sha_of(d.out / "Album/c.bin"), fx::sha256_hex(swarm.album.files[2].content));
  auto status = d.session->torrent_status(*hash);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->total, 45000U);
  EXPECT_EQ(status->downloaded, 45000U);
  // The unchosen file's bytes were not asked for (a piece it shares with a chosen one may leave
  // part of it on disk, never the whole).
  std::error_code ec;
  auto size = std::filesystem::file_size(d.out / "Album/sub/b.bin", ec);
  // Any one of three results will do: the file does not exist, it is shorter than 70000 bytes, or
  // it has the full length with other bytes, as a file with holes would. The error code is tested
  // first because the size means nothing when the call failed.
  EXPECT_TRUE(ec || size < 70000U || sha_of(d.out / "Album/sub/b.bin") != fx::sha256_hex(swarm.album.files[1].content));
}

TEST(TwoSessions, OneFileLandsInTheFolderItself) {
  auto tracker = *tt::TrackerStandIn::start();
  fx::TempDir content = *fx::TempDir::create("seed-one");
  // The last value marks a single-file torrent, so the file is expected straight under the
  // download folder, with no folder of the torrent's name between.
  tt::TorrentContent movie{"movie.mkv", {{{"movie.mkv"}, noise(90000, 7)}}, true};
  auto made = tt::make_torrent(movie);
  ASSERT_TRUE(tt::write_content(content.path(), movie));
  auto seed = tt::LocalSeed::start(made.bytes, content.path());
  ASSERT_TRUE(seed) << seed.error();
  Downloader d;
  auto hash = d.session->add_torrent(file_source(made.bytes), d.out.path(), std::nullopt, false);
  ASSERT_TRUE(hash);
  // A .torrent file names no peer: tell the engine where the seed is through a magnet add of the
  // same hash, which finds the torrent already in the session.
  auto again = d.session->add_torrent(url_source((*seed)->magnet()), d.out.path(), std::nullopt, false);
  ASSERT_TRUE(again) << again.error().text();
  ASSERT_TRUE(d.finished(*hash));
  EXPECT_EQ(sha_of(d.out / "movie.mkv"), fx::sha256_hex(movie.files[0].content));
}

// Takes one torrent through pause, resume, removal that keeps the files, a second add over those
// files, and removal that deletes them.
TEST(TwoSessions, PauseStopsThePeersAndRemoveKeepsOrDeletesTheFiles) {
  SeededAlbum swarm;
  ASSERT_TRUE(swarm.seed);
  Downloader d;
  auto hash = d.session->add_torrent(url_source(swarm.seed->magnet()), d.out.path(), std::nullopt, false);
  ASSERT_TRUE(hash);
  ASSERT_TRUE(d.finished(*hash));
  std::string upper = *hash;
  // The session reports the hash in lower case; pause, status and remove must find the torrent by
  // the upper-case form too. The cast to unsigned char is needed because toupper is undefined for
  // negative values.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(d.session->pause(upper));
  auto status = d.session->torrent_status(upper);
  ASSERT_TRUE(status);
  // Read straight after the pause with no polling, so the paused state and the empty peer list
  // must be in place when pause returns.
  EXPECT_EQ(status->state, TorrentState::Paused);
  EXPECT_EQ(status->peers, 0U);
  EXPECT_TRUE(d.session->peers(*hash).empty());
  ASSERT_TRUE(d.session->resume(*hash));
  EXPECT_NE(d.session->torrent_status(*hash)->state, TorrentState::Paused);

  // The two calls answer a malformed hash differently: remove rejects its form, while pause says
  // the torrent is unknown, the same as for a well-formed hash that was never added.
  EXPECT_EQ(d.session->remove("not a hash", false).error().text(), "invalid info hash");
  EXPECT_EQ(d.session->pause("not a hash").error().text(), "unknown torrent");
  EXPECT_EQ(d.session->pause(std::string(40, 'c')).error().text(), "unknown torrent");
  ASSERT_TRUE(d.session->remove(upper, false));
  // The torrent may leave the session a little after remove returns, so its absence is polled
  // before the folders are looked at.
  EXPECT_TRUE(fx::eventually([&] { return !d.session->torrent_status(*hash); }));
  EXPECT_TRUE(std::filesystem::exists(d.out / "Album/a.bin"));
  EXPECT_FALSE(std::filesystem::exists(d.state / (*hash + ".torrent")));

  auto back = d.session->add_torrent(url_source(swarm.seed->magnet()), d.out.path(), std::nullopt, false);
  ASSERT_TRUE(back);
  ASSERT_TRUE(d.finished(*back));
  // With true the downloaded files go as well. Their deletion is polled, since it may end after
  // the call.
  ASSERT_TRUE(d.session->remove(*back, true));
  EXPECT_TRUE(fx::eventually([&] { return !std::filesystem::exists(d.out / "Album/a.bin"); }));
}

TEST(TwoSessions, AStoppedSessionReturnsWithItsPiecesAndPausedState) {
  // A slow seed, so the download is stopped half way.
  tt::MakeTorrentOptions options;
  SeededAlbum swarm(options, {.trackers = {}, .upload_limit = 40000});
  ASSERT_TRUE(swarm.seed);
  Downloader d;
  auto hash = d.session->add_torrent(url_source(swarm.seed->magnet()), d.out.path(), std::nullopt, false);
  ASSERT_TRUE(hash);
  // At least two finished pieces are needed, or the comparison after the restart could pass with
  // nothing restored.
  ASSERT_TRUE(fx::eventually(
      [&] {
        auto map = d.session->piece_map(*hash, 160);
        return map && map->done >= 2;
      },
      std::chrono::seconds(30)));
  // Pausing before the count is taken keeps the number still, and the paused state is itself
  // something the restart has to bring back.
  ASSERT_TRUE(d.session->pause(*hash));
  auto before = d.session->piece_map(*hash, 160);
  ASSERT_TRUE(before);
  // If the slow seed had already delivered everything, the test would no longer cover a partial
  // download, so it stops here.
  ASSERT_LT(before->done, before->total);
  d.restart();
  ASSERT_TRUE(d.session);
  std::optional<PieceMap> after;
  // The map may not be available at once after a restart, so the test waits for it before
  // comparing.
  ASSERT_TRUE(fx::eventually([&] {
    after = d.session->piece_map(*hash, 160);
    return after.has_value();
  }));
  EXPECT_EQ(d.session->torrent_status(*hash)->state, TorrentState::Paused);
  EXPECT_EQ(after->done, before->done);
  // And it finishes from there once resumed.
  ASSERT_TRUE(d.session->resume(*hash));
  // Adding the magnet again tells the restored torrent where the seed is; the result is not looked
  // at because finishing is the real check.
  d.session->add_torrent(url_source(swarm.seed->magnet()), d.out.path(), std::nullopt, false);
  ASSERT_TRUE(d.finished(*hash, std::chrono::seconds(60)));
}

TEST(TwoSessions, StartPrunesTheTorrentsTheKeepTestRefuses) {
  SeededAlbum swarm;
  ASSERT_TRUE(swarm.seed);
  Downloader d;
  auto hash = d.session->add_torrent(url_source(swarm.seed->magnet()), d.out.path(), std::nullopt, true);
  ASSERT_TRUE(hash);
  // Stopped first so that the saved file is checked with no session running. The restart below
  // calls stop on this session once more, so a second stop has to be harmless.
  d.session->stop();
  EXPECT_TRUE(std::filesystem::exists(d.state / (*hash + ".torrent")));
  d.restart([](std::string_view) { return false; });
  EXPECT_FALSE(d.session->torrent_status(*hash));
  EXPECT_FALSE(std::filesystem::exists(d.state / (*hash + ".torrent")));
  EXPECT_FALSE(std::filesystem::exists(d.state / (*hash + ".bitv")));
}

TEST(TwoSessions, ADroppedInspectionLeavesNothingInTheSessionOrItsState) {
  Downloader d;
  // No peer has this made-up hash and the session is given no tracker, so the inspection stays
  // open until the stop request ends it.
  const std::string unknown = tt::magnet_of(std::string(40, 'e'));
  std::stop_source stop;
  std::optional<std::expected<TorrentInfo, TorrentError>> result;
  std::jthread inspecting([&] { result = d.session->inspect(url_source(unknown), stop.get_token()); });
  // Waiting for the count of one makes sure the first inspection is under way before the second
  // begins, so the second has something to share.
  ASSERT_TRUE(fx::eventually([&] { return d.session->counters().inspections == 1; }));
  // A second inspection of the same magnet shares the scratch torrent.
  std::jthread second([&] { (void)d.session->inspect(url_source(unknown), stop.get_token()); });
  ASSERT_TRUE(fx::eventually([&] { return d.session->counters().inspections == 2; }));
  stop.request_stop();
  // Both threads are joined before result is read, since the first one writes it without a lock.
  inspecting.join();
  second.join();
  ASSERT_TRUE(result && !result->has_value());
  EXPECT_EQ(d.session->counters().metadata_lookups, 1U);
  EXPECT_TRUE(fx::eventually([&] { return d.session->counters().engine_torrents == 0; }));
  EXPECT_EQ(d.session->counters().inspections, 0U);
  d.session->stop();
  EXPECT_TRUE(state::read_session_file(d.state.path()).empty());
}

TEST(TwoSessions, MetainfoPathsOutsideTheFolderStayInside) {
  fx::TempDir content = *fx::TempDir::create("seed-evil");
  tt::TorrentContent evil{"Album", {{{"..", "..", "evil.txt"}, noise(3000, 9)}, {{"ok.txt"}, noise(2000, 10)}}};
  auto made = tt::make_torrent(evil);
  // Where the session puts it: inside the torrent's folder.
  tt::TorrentContent placed{"Album", {{{"evil.txt"}, evil.files[0].content}, {{"ok.txt"}, evil.files[1].content}}};
  ASSERT_TRUE(tt::write_content(content.path(), placed));
  auto seed = tt::LocalSeed::start(made.bytes, content.path());
  ASSERT_TRUE(seed) << seed.error();
  Downloader d;
  // The extra level makes an escape visible. Followed literally, inner/Album/../../evil.txt is
  // evil.txt in the out folder, and without the Album level it would be in the parent of out. Both
  // places are checked below.
  auto inner = d.out / "inner";
  auto hash = d.session->add_torrent(url_source((*seed)->magnet()), inner, std::nullopt, false);
  ASSERT_TRUE(hash) << hash.error().text();
  ASSERT_TRUE(d.finished(*hash));
  // Collected only to be printed when the comparison fails, to show where the files went.
  std::string listing;
  for (const auto& e : std::filesystem::recursive_directory_iterator(d.out.path())) listing += e.path().string() + " ";
  EXPECT_EQ(sha_of(inner / "Album/evil.txt"), fx::sha256_hex(evil.files[0].content)) << listing;
  EXPECT_FALSE(std::filesystem::exists(d.out / "evil.txt"));
  EXPECT_FALSE(std::filesystem::exists(d.out.path().parent_path() / "evil.txt"));
}

TEST(TwoSessions, APrivateTorrentGetsNoExtraTrackers) {
  auto own = *tt::TrackerStandIn::start();
  auto extra = *tt::TrackerStandIn::start();
  tt::TorrentContent one{"p.bin", {{{"p.bin"}, noise(1000, 4)}}, true};
  // The same torrent is made with and without the private flag, each in a new session. The
  // comparison is exact and ordered: the torrent's own tracker first, then the extra one when the
  // flag is off.
  for (bool private_flag : {true, false}) {
    tt::MakeTorrentOptions options;
    options.trackers = {own->announce_url()};
    options.private_flag = private_flag;
    auto made = tt::make_torrent(one, options);
    Downloader d;
    d.session->set_trackers({extra->announce_url()});
    auto hash = d.session->add_torrent(file_source(made.bytes), d.out.path(), std::nullopt, true);
    ASSERT_TRUE(hash);
    auto trackers = d.session->torrent_trackers(*hash);
    std::vector<std::string> expected{own->announce_url()};
    if (!private_flag) expected.push_back(extra->announce_url());
    EXPECT_EQ(trackers, expected) << "private " << private_flag;
  }
}

}  // namespace
}  // namespace nuvex::torrent
