#include <gtest/gtest.h>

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
  int fetches = 0;
  options.fetch_link = [&](const std::string& url, std::uint64_t, std::stop_token) -> std::expected<std::string, std::string> {
    ++fetches;
    return tt::make_torrent({url, {{{url}, url}}, true}).bytes;
  };
  test::Downloader d(options);
  ASSERT_TRUE(d.session);
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(d.session->resolve(test::url_source("http://127.0.0.1/" + std::to_string(i) + ".torrent")));
  }
  EXPECT_EQ(d.session->counters().resolved_entries, 64U);
  ASSERT_TRUE(d.session->resolve(test::url_source("http://127.0.0.1/0.torrent")));
  EXPECT_EQ(fetches, 64) << "a known link is answered from the map";
  ASSERT_TRUE(d.session->resolve(test::url_source("http://127.0.0.1/64.torrent")));
  EXPECT_EQ(d.session->counters().resolved_entries, 1U);
  // Bytes are never stored.
  ASSERT_TRUE(d.session->resolve(test::file_source(tt::make_torrent({"f", {{{"f"}, "x"}}, true}).bytes)));
  EXPECT_EQ(d.session->counters().resolved_entries, 1U);
}

TEST(TorrentLinks, OnlyHttpAndHttpsAreFetched) {
  for (const char* link : {"file:///etc/passwd", "ftp://127.0.0.1/a.torrent", "gopher://x"}) {
    auto fetched = fetch_torrent_link(link, kTorrentLinkLimit, {});
    ASSERT_FALSE(fetched) << link;
    EXPECT_NE(fetched.error().find("must be http or https"), std::string::npos);
  }
}

TEST(SessionStart, AStateFolderThatCannotBeMadeIsAnError) {
  auto started = TorrentSession::start("/proc/vandu-no/state", [](std::string_view) { return true; },
                                       SessionOptions::loopback());
  ASSERT_FALSE(started);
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
  EXPECT_FALSE(d.session->inspect(test::url_source("magnet:?xt=urn:btih:" + std::string(40, 'a'))));
  EXPECT_FALSE(d.session->torrent_status(std::string(40, 'a')));
  EXPECT_EQ(d.session->pause(std::string(40, 'a')).error().text(), "unknown torrent");
  d.session->stop();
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
  ASSERT_TRUE(d.session->add_torrent(test::file_source(one.bytes), d.out.path(), std::nullopt, true));
  ASSERT_TRUE(d.session->add_torrent(test::file_source(two.bytes), d.out.path(), std::nullopt, true));
  d.session->stop();
  ASSERT_TRUE(std::filesystem::exists(d.state / (one.info_hash + ".bitv")));
  ASSERT_TRUE(testing::fixtures::write_text_file(d.state / (one.info_hash + ".bitv"), "garbage"));
  ASSERT_TRUE(testing::fixtures::write_text_file(d.state / (one.info_hash + ".torrent"), "garbage"));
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
