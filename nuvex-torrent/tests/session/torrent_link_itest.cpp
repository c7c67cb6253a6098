/*
 * Serves two bodies from a local HTTP server and passes their links to a session's inspect. The
 * small torrent must come back with its own hash and leave the engine empty, while the other must
 * be refused for its size.
 */
#include <gtest/gtest.h>

#include "support/swarm.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::torrent {
namespace {

namespace tt = testing::torrent;

// A .torrent link is fetched over HTTP (at most 16 MiB) and listed without adding anything.
TEST(TorrentLink, AnHttpLinkIsFetchedAndListedAndATooLargeOneRefused) {
  auto server = testing::http_server::ScriptedServer::start();
  ASSERT_TRUE(server);
  auto made = tt::make_torrent({"movie.mkv", {{{"movie.mkv"}, "frames"}}, true});
  (*server)->serve("/movie.torrent", testing::http_server::Content::of(made.bytes));
  (*server)->serve("/huge.torrent", testing::http_server::Content::of(std::string(kTorrentLinkLimit + 1, 'd')));
  test::Downloader d;
  ASSERT_TRUE(d.session);
  auto info = d.session->inspect(test::url_source((*server)->url("/movie.torrent")));
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(info->info_hash, made.info_hash);
  EXPECT_EQ(d.session->counters().engine_torrents, 0U);
  auto huge = d.session->inspect(test::url_source((*server)->url("/huge.torrent")));
  ASSERT_FALSE(huge);
  // A body of repeated d is no valid torrent either, so the error text is what shows that the
  // size, one byte over the limit, was the reason.
  EXPECT_NE(huge.error().text().find("too large"), std::string::npos) << huge.error().text();
}

}  // namespace
}  // namespace nuvex::torrent
