/*
 * Takes a torrent session through its life: resolving links, refusing a bad start, stopping under
 * load and coming back from saved state. Most tests work through a Downloader, which holds the
 * session together with its output and state folders, and assert that the session exists before
 * using it. Results are read through the session's public calls, its counters and the captured
 * log. Several tests depend on what happens before and after stop, so the order of their steps
 * matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "support/swarm.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::torrent {
namespace {

namespace tt = testing::torrent;

// Links to .torrent files answered by a stand-in fetcher: the map of resolved sources without
// any peer.
TEST(ResolvedMap, TheSixtyFifthLinkEmptiesTheMap) {
  auto options = SessionOptions::loopback();
  // The fetcher refers to this counter, so it is declared before the downloader and outlives it.
  int fetches = 0;
  options.fetch_link = [&](const std::string& url, std::uint64_t, std::stop_token) -> std::expected<std::string, std::string> {
    ++fetches;
    // Naming the torrent and its content after the link gives every link a different torrent.
    return tt::make_torrent({url, {{{url}, url}}, true}).bytes;
  };
  test::Downloader d(options);
  ASSERT_TRUE(d.session);
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(d.session->resolve(test::url_source("http://127.0.0.1/" + std::to_string(i) + ".torrent")));
  }
  EXPECT_EQ(d.session->counters().resolved_entries, 64U);
  // The first link is asked for again while the map is full; the fetch count must stay at 64.
  ASSERT_TRUE(d.session->resolve(test::url_source("http://127.0.0.1/0.torrent")));
  EXPECT_EQ(fetches, 64) << "a known link is answered from the map";
  ASSERT_TRUE(d.session->resolve(test::url_source("http://127.0.0.1/64.torrent")));
  // The new link finds 64 entries, the map is emptied and the link then stored, which leaves 1.
  EXPECT_EQ(d.session->counters().resolved_entries, 1U);
  // Bytes are never stored.
  ASSERT_TRUE(d.session->resolve(test::file_source(tt::make_torrent({"f", {{{"f"}, "x"}}, true}).bytes)));
  EXPECT_EQ(d.session->counters().resolved_entries, 1U);
}

TEST(TorrentLinks, OnlyHttpAndHttpsAreFetched) {
  for (const char* link : {"file:///etc/passwd", "ftp://127.0.0.1/a.torrent", "gopher://x"}) {
    auto fetched = fetch_torrent_link(link, kTorrentLinkLimit, {});
    ASSERT_FALSE(fetched) << link;
    // Looking for this message tells a refused scheme apart from a fetch that was tried and
    // failed.
    EXPECT_NE(fetched.error().find("must be http or https"), std::string::npos);
  }
}

TEST(SessionStart, AStateFolderThatCannotBeMadeIsAnError) {
  // Folders cannot be created under /proc on Linux, not even by root, so the start fails whoever
  // runs the test.
  auto started = TorrentSession::start("/proc/vandu-no/state", [](std::string_view) { return true; },
                                       SessionOptions::loopback());
  ASSERT_FALSE(started);
  // The message names the step that failed; the underlying error is kept apart as the cause.
  EXPECT_EQ(started.error().message, "create torrent state dir");
  EXPECT_TRUE(started.error().cause.has_value());
}

}  // namespace
}  // namespace nuvex::torrent

namespace nuvex::torrent {
namespace {

TEST(SessionStop, OperationsAfterTheStopFailOrGiveNothing) {
  test::Downloader d;
  ASSERT_TRUE(d.session);
  d.session->stop();
  auto bytes = testing::torrent::make_torrent({"f", {{{"f"}, "x"}}, true}).bytes;
  EXPECT_EQ(d.session->add_torrent(test::file_source(bytes), d.out.path(), std::nullopt, false).error().text(),
            "the torrent session has stopped");
  // A stopped session must answer at once here, although this magnet has no metadata to offer.
  EXPECT_FALSE(d.session->inspect(test::url_source("magnet:?xt=urn:btih:" + std::string(40, 'a'))));
  EXPECT_FALSE(d.session->torrent_status(std::string(40, 'a')));
  // Pausing reports the torrent as unknown, while adding above names the stop itself.
  EXPECT_EQ(d.session->pause(std::string(40, 'a')).error().text(), "unknown torrent");
  // A second stop must return without failing.
  d.session->stop();
}

// Polls of every kind run on other threads while the session stops: each call either ends before
// the engine goes or gives nothing, and the stop waits for the ones in flight.
TEST(SessionStop, CallsRunningBesideTheStopEndCleanly) {
  test::Downloader d;
  ASSERT_TRUE(d.session);
  const auto made = testing::torrent::make_torrent({"f", {{{"f"}, test::noise(50000, 3)}}, true});
  ASSERT_TRUE(d.session->add_torrent(test::file_source(made.bytes), d.out.path(), std::nullopt, false));
  const std::string unknown_magnet = "magnet:?xt=urn:btih:" + std::string(40, 'b');
  constexpr int kThreads = 4;
  std::atomic<bool> done{false};
  // One counter per thread, starting at zero, so the wait below can see that every poller has made
  // progress and not just one.
  std::array<std::atomic<int>, kThreads> rounds{};
  std::vector<std::jthread> pollers;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing it; the rest is
    // shared by reference. Even threads pause and odd ones resume, so state changes run against
    // the reads.
    pollers.emplace_back([&, t] {
      while (!done.load()) {
        (void)d.session->torrent_status(made.info_hash);
        (void)d.session->peers(made.info_hash);
        (void)d.session->piece_map(made.info_hash, 64);
        (void)d.session->torrent_info(made.info_hash);
        (void)d.session->torrent_trackers(made.info_hash);
        (void)d.session->rate_limits();
        (void)d.session->counters();
        (void)d.session->listen_port();
        (void)(t % 2 == 0 ? d.session->pause(made.info_hash) : d.session->resume(made.info_hash));
        rounds[static_cast<std::size_t>(t)].fetch_add(1);
      }
    });
  }
  // An inspection waiting for metadata that never comes: the stop ends it.
  std::expected<TorrentInfo, TorrentError> inspected = std::unexpected(torrent_error("not yet"));
  // The result starts as the error "not yet", so a different text at the end proves that inspect
  // returned. It is written on this thread and may be read only after the join.
  std::jthread inspecting([&] { inspected = d.session->inspect(test::url_source(unknown_magnet)); });
  // Waits for 20 full rounds from each poller and for the inspection to be registered, so the stop
  // really meets calls in progress.
  ASSERT_TRUE(testing::fixtures::eventually([&] {
    for (const auto& r : rounds) {
      if (r.load() < 20) return false;
    }
    return d.session->counters().inspections == 1;
  }));
  d.session->stop();
  // The pollers are still running at this point, so the stopped session is questioned from several
  // threads at once.
  EXPECT_FALSE(d.session->torrent_status(made.info_hash));
  EXPECT_EQ(d.session->rate_limits(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  // The flag must be set before the vector is cleared: clearing joins each thread, and without the
  // flag their loops would not end.
  done = true;
  pollers.clear();
  inspecting.join();
  ASSERT_FALSE(inspected);
  EXPECT_NE(inspected.error().text(), "not yet");
}

}  // namespace
}  // namespace nuvex::torrent

namespace nuvex::torrent {
namespace {

// A saved torrent whose files no longer read is skipped with a warning; the others come back as
// they were (paused, into their folder).
TEST(SavedState, AnUnreadableTorrentIsSkippedAndTheOthersComeBack) {
  test::Downloader d;
  ASSERT_TRUE(d.session);
  auto one = testing::torrent::make_torrent({"one", {{{"one"}, "1111"}}, true});
  auto two = testing::torrent::make_torrent({"two", {{{"two"}, "2222"}}, true});
  // The last argument adds the torrent paused, which is the state expected after the restart.
  ASSERT_TRUE(d.session->add_torrent(test::file_source(one.bytes), d.out.path(), std::nullopt, true));
  ASSERT_TRUE(d.session->add_torrent(test::file_source(two.bytes), d.out.path(), std::nullopt, true));
  // The files are damaged only after the stop, so no running session can write over the garbage.
  d.session->stop();
  // Shows that the name built here is the one the session uses; otherwise the garbage would land
  // in a file nobody reads.
  ASSERT_TRUE(std::filesystem::exists(d.state / (one.info_hash + ".bitv")));
  ASSERT_TRUE(testing::fixtures::write_text_file(d.state / (one.info_hash + ".bitv"), "garbage"));
  ASSERT_TRUE(testing::fixtures::write_text_file(d.state / (one.info_hash + ".torrent"), "garbage"));
  // Capturing starts before the restart, because the warning is logged while the saved torrents
  // are loaded.
  log::CapturedLog captured;
  d.restart();
  ASSERT_TRUE(d.session);
  EXPECT_FALSE(d.session->torrent_status(one.info_hash));
  auto status = d.session->torrent_status(two.info_hash);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->state, TorrentState::Paused);
  EXPECT_TRUE(captured.contains("skipped a saved torrent whose metainfo does not read"));
}

}  // namespace
}  // namespace nuvex::torrent
