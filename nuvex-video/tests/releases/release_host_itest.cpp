#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-video/releases/fetch_text.hpp"
#include "nuvex-video/releases/release_tag.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/proxies.hpp"
#include "testing/release_host/release_host.hpp"

namespace nuvex::video::releases {
namespace {

using testing::release_host::LatestAnswer;
using testing::release_host::ReleaseHost;

class ReleaseHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = ReleaseHost::start();
    ASSERT_TRUE(started.has_value()) << started.error();
    host_ = std::move(*started);
    sources_ = with_release_host(ToolSources{}, host_->base(), host_->ca_file()).value();
  }
  ToolClients clients(std::optional<std::string> proxy = std::nullopt) {
    auto built = tools_http_clients(proxy, sources_);
    EXPECT_TRUE(built.has_value()) << built.error().message();
    return std::move(*built);
  }
  std::string latest_url(std::string_view repo) const { return host_->base() + "/" + std::string(repo) + "/releases/latest"; }
  std::string message_of(const std::expected<std::string, VideoError>& result) {
    return result ? "tag " + *result : result.error().message();
  }

  std::unique_ptr<ReleaseHost> host_;
  ToolSources sources_;
};

TEST_F(ReleaseHostTest, LatestTagComesFromTheRedirect) {
  host_->publish("o/n", "1.46.3", {});
  EXPECT_EQ(message_of(latest_release_tag(clients(), "o/n")), "tag 1.46.3");
  host_->answer_latest("o/n", LatestAnswer::relative_redirect);
  EXPECT_EQ(message_of(latest_release_tag(clients(), "o/n")), "tag 1.46.3");
  host_->latest_location("o/n", host_->base() + "/o/n/releases/tag/1.46.3/?x=1#top");
  EXPECT_EQ(message_of(latest_release_tag(clients(), "o/n")), "tag 1.46.3");
  host_->latest_location("o/n", "/o/n/releases/tag/a%2Fb");
  EXPECT_EQ(message_of(latest_release_tag(clients(), "o/n")), "tag a%2Fb");
  // The tag page itself is never asked for.
  for (const auto& request : host_->requests()) EXPECT_EQ(request.path, "/o/n/releases/latest");
}

TEST_F(ReleaseHostTest, LocationsWithoutATagAreRefusedByName) {
  for (const std::string suffix : {"/o/n/releases", "/o/n/releases/tag/", "/o/n/releases/tag///", "/o/n/releases/tag/.."}) {
    const std::string location = host_->base() + suffix;
    host_->latest_location("o/n", location);
    EXPECT_EQ(message_of(latest_release_tag(clients(), "o/n")), "cannot parse release tag from " + location);
  }
}

TEST_F(ReleaseHostTest, AnswersWithoutLocationNameAddressAndStatus) {
  host_->answer_latest("o/n", LatestAnswer::not_found);
  EXPECT_EQ(message_of(latest_release_tag(clients(), "o/n")),
            latest_url("o/n") + ": no redirect to a release tag (status 404 Not Found)");
  host_->answer_latest("o/n", LatestAnswer::page_without_location);
  EXPECT_EQ(message_of(latest_release_tag(clients(), "o/n")),
            latest_url("o/n") + ": no redirect to a release tag (status 200 OK)");
}

TEST_F(ReleaseHostTest, ChecksumFileThroughTheStorageRedirect) {
  host_->publish("o/n", "t1", {{"SHA2-256SUMS", std::string(64, 'a') + "  yt-dlp_linux\n"}});
  const ToolClients c = clients();
  const std::string url = release_download_url(c.release_host, "o/n", "t1", "SHA2-256SUMS");
  auto text = fetch_text(c, url);
  ASSERT_TRUE(text.has_value()) << text.error().message();
  EXPECT_EQ(*text, std::string(64, 'a') + "  yt-dlp_linux\n");
  EXPECT_EQ(host_->storage().requests_for("/storage/o/n/t1/SHA2-256SUMS").size(), 1u);

  // The storage's 404 names the address asked for, not the storage's.
  host_->storage().script("/storage/o/n/t1/SHA2-256SUMS", {}, testing::http_server::Reply::with_status(404));
  auto missing = fetch_text(c, url);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "HTTP status 404 for " + url);
}

TEST_F(ReleaseHostTest, ChecksumFileTextsAreDecoded) {
  using testing::http_server::Reply;
  host_->host().script("/bom", {}, Reply::text("\xEF\xBB\xBF" "abc  x.zip\n"));
  host_->host().script("/klingon", {}, Reply::text("caf\xC3\xA9", "text/plain; charset=klingon"));
  const ToolClients c = clients();
  EXPECT_EQ(fetch_text(c, host_->host().url("/bom")).value(), "abc  x.zip\n");
  EXPECT_EQ(fetch_text(c, host_->host().url("/klingon")).value(), "caf\u00e9");
}

TEST_F(ReleaseHostTest, AChecksumFileOverOneMebibyteIsRefused) {
  using testing::http_server::Reply;
  const std::string big(kMaxChecksumFileBytes + 1, 'a');
  host_->host().script("/announced", {}, Reply::text(big));
  host_->host().script("/chunked", {}, Reply::text(big).chunked(64 * 1024));
  host_->host().script("/exact", {}, Reply::text(std::string(kMaxChecksumFileBytes, 'a')));
  const ToolClients c = clients();
  for (const char* path : {"/announced", "/chunked"}) {
    auto refused = fetch_text(c, host_->host().url(path));
    ASSERT_FALSE(refused.has_value()) << path;
    EXPECT_TRUE(refused.error().is<VideoError::Other>());
    EXPECT_EQ(refused.error().message(), "the checksum file " + host_->host().url(path) + " is larger than 1 MiB");
  }
  EXPECT_EQ(fetch_text(c, host_->host().url("/exact")).value().size(), kMaxChecksumFileBytes);
}

TEST_F(ReleaseHostTest, EveryRequestCarriesTheToolsUserAgent) {
  host_->publish("o/n", "t1", {{"SHA2-256SUMS", "x"}});
  const ToolClients c = clients();
  ASSERT_TRUE(latest_release_tag(c, "o/n").has_value());
  ASSERT_TRUE(fetch_text(c, release_download_url(c.release_host, "o/n", "t1", "SHA2-256SUMS")).has_value());
  const auto requests = host_->requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("user-agent"), "VANDU/1.0.9 (nuvex-video)") << request.path;
    EXPECT_EQ(request.header("accept-encoding"), std::nullopt) << "nothing decoded, nothing asked for";
  }
  EXPECT_EQ(host_->files_asked(), (std::vector<std::string>{"SHA2-256SUMS"}));
}

TEST_F(ReleaseHostTest, ARedirectToPlainHttpIsRefused) {
  auto plain = testing::http_server::ScriptedServer::serving("/SHA2-256SUMS", testing::http_server::Content::of("x"));
  host_->publish("o/n", "t1", {{"SHA2-256SUMS", "x"}});
  host_->redirect_file("o/n", "t1", "SHA2-256SUMS", plain->url("/SHA2-256SUMS"));
  const ToolClients c = clients();
  auto refused = fetch_text(c, release_download_url(c.release_host, "o/n", "t1", "SHA2-256SUMS"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().is<VideoError::Http>()) << refused.error().message();
  EXPECT_EQ(plain->request_count(), 0u);
  // Nor is a plain address asked directly.
  auto direct = fetch_text(c, plain->url("/SHA2-256SUMS"));
  ASSERT_FALSE(direct.has_value());
  EXPECT_TRUE(direct.error().is<VideoError::Http>());
  EXPECT_EQ(plain->request_count(), 0u);
}

TEST_F(ReleaseHostTest, AnUnusableProxySendsNothing) {
  for (const char* proxy : {"ftp://127.0.0.1:1", "socks4://127.0.0.1:1", "not a url", "http://"}) {
    auto built = tools_http_clients(std::string(proxy), sources_);
    ASSERT_FALSE(built.has_value()) << proxy;
    EXPECT_TRUE(built.error().is<VideoError::Http>()) << built.error().message();
    EXPECT_TRUE(built.error().message().starts_with("HTTP error: the proxy address is not usable: "))
        << built.error().message();
  }
  EXPECT_EQ(host_->requests().size(), 0u);
}

TEST_F(ReleaseHostTest, TheProxyCarriesEveryRequest) {
  NUVEX_LAUNCH_OR_SKIP(proxy, testing::launchers::Tinyproxy::start());
  host_->publish("o/n", "t1", {{"SHA2-256SUMS", "sums"}});
  const std::string port = std::to_string(proxy.port());
  // The wrong password shows the requests go to the proxy, which turns them away.
  const ToolClients refused = clients("http://proxyuser:wrong@127.0.0.1:" + port);
  auto turned_away = latest_release_tag(refused, "o/n");
  ASSERT_FALSE(turned_away.has_value());
  EXPECT_EQ(host_->requests().size(), 0u);

  const ToolClients through = clients("http://proxyuser:proxypass@127.0.0.1:" + port);
  EXPECT_EQ(message_of(latest_release_tag(through, "o/n")), "tag t1");
  EXPECT_EQ(fetch_text(through, release_download_url(through.release_host, "o/n", "t1", "SHA2-256SUMS")).value(),
            "sums");
}

TEST_F(ReleaseHostTest, AHostThatCannotBeReachedIsNamed) {
  host_->host().stop();
  auto failed = latest_release_tag(clients(), "o/n");
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().is<VideoError::Http>());
  EXPECT_NE(failed.error().message().find("127.0.0.1"), std::string::npos) << failed.error().message();
}

TEST_F(ReleaseHostTest, AnUntrustedCertificateIsRefused) {
  host_->publish("o/n", "t1", {});
  auto system_roots = tools_http_clients(std::nullopt, with_release_host({}, host_->base(), std::nullopt).value());
  ASSERT_TRUE(system_roots.has_value());
  auto refused = latest_release_tag(*system_roots, "o/n");
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().is<VideoError::Http>());
  EXPECT_NE(refused.error().message().find("is not trusted"), std::string::npos) << refused.error().message();
}

TEST(ToolSources, OnlyAnHttpsHostIsTaken) {
  EXPECT_EQ(ToolSources{}.release_host, "https://github.com");
  EXPECT_EQ(with_release_host({}, "https://127.0.0.1:8443/", std::nullopt).value().release_host,
            "https://127.0.0.1:8443");
  for (const char* bad : {"http://127.0.0.1:8443", "https://127.0.0.1/base", "https://u@127.0.0.1", "nothing",
                          "https://127.0.0.1/?x"}) {
    EXPECT_FALSE(with_release_host({}, bad, std::nullopt).has_value()) << bad;
  }
}

TEST(ToolSources, TheSponsorBlockServiceFollowsTheSameRules) {
  EXPECT_EQ(ToolSources{}.sponsorblock, "https://sponsor.ajay.app");
  const auto moved = with_sponsorblock_url({}, "https://127.0.0.1:9443/", "/tmp/ca.pem").value();
  EXPECT_EQ(moved.sponsorblock, "https://127.0.0.1:9443");
  EXPECT_EQ(moved.release_host, "https://github.com");
  EXPECT_EQ(moved.ca_file, std::filesystem::path("/tmp/ca.pem"));
  const auto refused = with_sponsorblock_url({}, "http://127.0.0.1:9443", std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the SponsorBlock service \"http://127.0.0.1:9443\" is not an https address");
}

}  // namespace
}  // namespace nuvex::video::releases
