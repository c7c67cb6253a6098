/*
 * Runs the feed reader against real TLS servers: nginx serving a folder, and a scripted server for
 * redirects and oversized bodies. The nginx tests build one feed tree and compare what is listed
 * over https with what is listed from the folder itself. The rest pins the error texts, which
 * start with the address that failed except for a redirect to http, which has a text of its own.
 * The servers' certificates come from a test CA, so a read succeeds only when its options carry
 * that CA's file.
 */
#include <gtest/gtest.h>

#include "app/update/update_feed.hpp"
#include "app/update/update_releases.hpp"
#include "support/feed_tree.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"
#include "testing/tls/test_ca.hpp"

namespace nuvex::app::update {
namespace {

using nuvex::testing::fixtures::TempDir;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::find_header;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using nuvex::testing::launchers::Nginx;
using testing::manifest;
using testing::put;

// The same feed tree, read from its folder and from nginx over TLS.
class FeedOverNginx : public ::testing::Test {
 protected:
  // The versions lie on both sides of the running 1.0.9: two older ones in releases.json and a
  // newer one in latest.json. A listing therefore has to read both files to be complete.
  void SetUp() override {
    put(dir.path() / "feed", "releases.json", "[" + manifest("1.0.7", "a.run") + "," + manifest("1.0.8", "b.run") + "]");
    // The url names a host that the test never serves, so a reader that followed it would fail to
    // get the package.
    put(dir.path() / "feed", "latest.json", manifest("1.1.0", "c.run", R"(,"notes":"n")", "https://elsewhere.example/x/"));
    put(dir.path() / "feed", "c.run", "the package");
  }
  // The channel is "developer", so the feed goes into dev_feed; stable_feed stays empty and would
  // show up as a missing feed if it were read by mistake.
  UpdateConfig config_for(std::string feed) {
    return UpdateConfig{.channel = "developer", .stable_feed = {}, .dev_feed = std::move(feed), .history = {}, .pending = {},
                        .last_error = {}};
  }
  // This folder is also the root that nginx serves, which puts the feed folder at /feed there.
  TempDir dir = TempDir::create("feed-tree").value();
  RunningBuild running{"1.0.9", false};
};

TEST_F(FeedOverNginx, TheRemoteFeedListsWhatTheFolderDoes) {
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir.path(), .limit_rate = 32 * 1024, .tls = true}));
  const FeedReadOptions options{.limit = kManifestLimit, .ca_file = nginx.ca_file(), .progress = {}, .buffer_size = 0};
  auto local = list_updates(config_for((dir / "feed").string()), running);
  ASSERT_TRUE(local) << local.error();
  // Both spellings must lead to the same base: one lacks the closing slash, the other names
  // latest.json and has spaces around it.
  for (const std::string& text : {nginx.https_url("/feed"), " " + nginx.https_url("/feed/latest.json") + " "}) {
    SCOPED_TRACE(text);
    auto remote = list_updates(config_for(text), running, options);
    ASSERT_TRUE(remote) << remote.error();
    EXPECT_EQ(*remote, *local);
  }
  // The package named by a url on another host comes from the feed's own folder.
  auto fetched = fetch_update_releases(config_for(nginx.https_url("/feed/")), options);
  ASSERT_TRUE(fetched) << fetched.error();
  EXPECT_EQ(fetched->releases.front().file, "c.run");
  // Packages are read under their own limit, not the one for manifests used above.
  auto package = read_feed_file(fetched->feed, "c.run", {.limit = kPackageLimit, .ca_file = nginx.ca_file(), .progress = {}, .buffer_size = 0});
  ASSERT_TRUE(package) << package.error();
  EXPECT_EQ(*package, "the package");
  // Each request says who asks.
  const std::string log = nuvex::testing::fixtures::text_or_empty(nginx.folder() / "access.log");
  EXPECT_NE(log.find("GET /feed/releases.json"), std::string::npos) << log;
  EXPECT_NE(log.find("\"VANDU/1.0.9\""), std::string::npos) << log;
}

TEST_F(FeedOverNginx, StatusesAndTransportFaultsNameTheAddress) {
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir.path(), .limit_rate = 32 * 1024, .tls = true}));
  const FeedReadOptions options{.limit = kManifestLimit, .ca_file = nginx.ca_file(), .progress = {}, .buffer_size = 0};
  // Neither feed file exists at this address. A fault in releases.json is passed over, so the
  // error names latest.json.
  auto missing = list_updates(config_for(nginx.https_url("/nothing/")), running, options);
  EXPECT_EQ(missing.error(), nginx.https_url("/nothing/latest.json") + ": HTTP 404");

  // TLS spoken to the plain port: the client's own text after the address.
  const std::string plain = "https://127.0.0.1:" + std::to_string(nginx.port()) + "/feed/";
  auto refused = list_updates(config_for(plain), running, options);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with(plain + "latest.json: ")) << refused.error();
  // The client's wording is not fixed here, only that some text follows the address.
  EXPECT_GT(refused.error().size(), (plain + "latest.json: ").size());

  // Without the test CA the server is not trusted.
  auto untrusted = list_updates(config_for(nginx.https_url("/feed/")), running);
  ASSERT_FALSE(untrusted);
  EXPECT_TRUE(untrusted.error().starts_with(nginx.https_url("/feed/latest.json") + ": ")) << untrusted.error();
}

TEST(FeedOverTls, RedirectsMustStayHttpsAndBodiesHaveALimit) {
  auto ca = nuvex::testing::tls::TestCa::shared();
  ASSERT_TRUE(ca) << ca.error();
  auto started = ScriptedServer::start({.tls = *ca});
  ASSERT_TRUE(started) << started.error();
  ScriptedServer& server = **started;
  const FeedReadOptions options{.limit = kManifestLimit, .ca_file = (*ca)->ca_cert_path(), .progress = {}, .buffer_size = 0};
  server.serve("/moved/latest.json", Content::of(manifest("1.1.0", "c.run")));
  server.script("/feed/latest.json", {}, Reply::redirect_to(server.url("/moved/latest.json")));
  server.script("/plain/latest.json", {}, Reply::redirect_to("http://127.0.0.1:" + std::to_string(server.port()) + "/x"));
  server.serve("/big/latest.json", Content::of(std::string(kManifestLimit + 1, ' ')));
  // The manifest is 115 bytes long, so with the padding the body ends 85 bytes under the limit.
  // Trailing spaces are valid JSON whitespace, and the body above is just one byte over.
  server.serve("/fits/latest.json", Content::of(manifest("1.1.0", "c.run") + std::string(kManifestLimit - 200, ' ')));

  const UpdateFeed followed = RemoteFeed{url::Url::parse(server.url("/feed/")).value()};
  auto body = read_feed_file(followed, "latest.json", options);
  ASSERT_TRUE(body) << body.error();
  EXPECT_EQ(*body, manifest("1.1.0", "c.run"));
  auto agent = find_header(server.requests_for("/moved/latest.json").at(0).headers, "User-Agent");
  // The redirected request must carry the agent too. No RunningBuild is passed to this read, so
  // the version in it does not come from the caller.
  EXPECT_EQ(agent.value_or("(none)"), "VANDU/1.0.9");

  const UpdateFeed to_http = RemoteFeed{url::Url::parse(server.url("/plain/")).value()};
  EXPECT_EQ(read_feed_file(to_http, "latest.json", options).error(), kDownloadNeedsHttpsText);
  // An empty request list shows that the redirect was refused before anything was sent to the http
  // address.
  EXPECT_TRUE(server.requests_for("/x").empty());

  const UpdateFeed big = RemoteFeed{url::Url::parse(server.url("/big/")).value()};
  EXPECT_EQ(read_feed_file(big, "latest.json", options).error(), server.url("/big/latest.json") + ": too large");
  const UpdateFeed fits = RemoteFeed{url::Url::parse(server.url("/fits/")).value()};
  EXPECT_TRUE(read_feed_file(fits, "latest.json", options));
}

}  // namespace
}  // namespace nuvex::app::update
