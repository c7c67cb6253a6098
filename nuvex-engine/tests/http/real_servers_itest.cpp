/*
 * Drives HttpFetcher against real nginx, Tinyproxy and Microsocks processes to check protocol
 * negotiation, certificate trust and proxy logins. The TLS tests fetch files that the fixture
 * wrote to a temporary directory, which nginx serves as its root. The proxy tests place the
 * launched proxy between the fetcher and a scripted origin, whose request log shows what got
 * through. In both groups the server or proxy is launched inside the test body, after SetUp has
 * prepared the content.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"
#include "testing/launchers/proxies.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineErrorKind;
using records::HttpPreference;
using records::ProxyConfig;
using testing::fixtures::TempDir;
using testing::http_server::Content;
using testing::http_server::ScriptedServer;
using testing::launchers::Microsocks;
using testing::launchers::Nginx;
using testing::launchers::Tinyproxy;

// Holds the served directory and a copy of the large body, so that a download can be compared with
// what was written to disk.
class NginxTls : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dir = TempDir::create("http-nginx");
    ASSERT_TRUE(dir.has_value()) << dir.error();
    dir_.emplace(std::move(*dir));
    ASSERT_TRUE(testing::fixtures::write_text_file(*dir_ / "file.txt", "served by nginx").has_value());
    big_.resize(5 * 1024 * 1024 + 3);
    // 131 and 251 share no factor, so the bytes run through 251 different values before repeating:
    // 0, 131, 11 and so on. A lost or moved piece therefore shows up unless the shift is a
    // multiple of 251, which buffer sizes that are powers of two are not. The 3 extra bytes make
    // the last piece an uneven one.
    for (std::size_t i = 0; i < big_.size(); ++i) big_[i] = static_cast<char>((i * 131) % 251);
    ASSERT_TRUE(testing::fixtures::write_text_file(*dir_ / "big.bin", big_).has_value());
  }

  // Sends one request for the whole file with a fresh fetcher and context. The fetcher is
  // destroyed on return while callers still read the body, so the response has to stay usable
  // without it.
  std::expected<HttpResponse, FetchError> fetch(const std::string& url, HttpPreference http,
                                                std::optional<std::string> ca_file) {
    HttpDefaults defaults = test::loopback_defaults();
    // Without a CA file the TLS settings name no extra authority, which is the situation the
    // untrusted certificate test needs.
    defaults.tls = TlsClientConfig{{}, ca_file ? std::optional<std::filesystem::path>(*ca_file) : std::nullopt};
    auto request = test::request_for(url);
    request.http = http;
    HttpFetcher fetcher(test::context_for(request, defaults), 0);
    return fetcher.send(std::nullopt, url, std::nullopt);
  }

  std::optional<TempDir> dir_;
  std::string big_;
};

TEST_F(NginxTls, AutoNegotiatesHttp2AndHttp1OnlyStaysOn11) {
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir_->path(), .tls = true}));
  const std::string url = nginx.https_url("/file.txt");
  auto h2 = fetch(url, HttpPreference::Auto, nginx.ca_file());
  ASSERT_TRUE(h2.has_value()) << records::debug_text(h2.error().error);
  EXPECT_EQ(h2->status(), 200);
  EXPECT_EQ(h2->version(), HttpVersion::Http2);
  EXPECT_EQ(test::read_body(*h2).value(), "served by nginx");

  // A body much larger than the transfer buffers comes through intact, read piece by piece.
  auto big = fetch(nginx.https_url("/big.bin"), HttpPreference::Auto, nginx.ca_file());
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->version(), HttpVersion::Http2);
  auto body = test::read_body(*big);
  ASSERT_TRUE(body.has_value());
  EXPECT_TRUE(*body == big_);

  auto h1 = fetch(url, HttpPreference::Http1Only, nginx.ca_file());
  ASSERT_TRUE(h1.has_value()) << records::debug_text(h1.error().error);
  EXPECT_EQ(h1->version(), HttpVersion::Http11);
  EXPECT_EQ(test::read_body(*h1).value(), "served by nginx");

  // Asking for HTTP/3 is a preference and not a demand: against this server the request still
  // succeeds, over HTTP/2.
  auto experimental = fetch(url, HttpPreference::Http3Experimental, nginx.ca_file());
  ASSERT_TRUE(experimental.has_value());
  EXPECT_EQ(experimental->version(), HttpVersion::Http2);

  // Plain http never uses HTTP/2.
  auto plain = fetch(nginx.url("/file.txt"), HttpPreference::Auto, std::nullopt);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->version(), HttpVersion::Http11);
}

// An authority the client does not trust cannot be mended by repeating: Permanent, and the text
// names the server and the way to trust it.
TEST_F(NginxTls, AnUnknownAuthorityIsPermanentAndSaysHowToTrustIt) {
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir_->path(), .tls = true}));
  auto response = fetch(nginx.https_url("/file.txt"), HttpPreference::Auto, std::nullopt);
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().retry_class, RetryClass::Permanent);
  const auto* network = response.error().error.get<records::engine_error::Network>();
  ASSERT_NE(network, nullptr) << records::debug_text(response.error().error);
  // The port is taken from the running server, so the test checks that the message names the very
  // address that failed.
  EXPECT_NE(network->message.find("the certificate of 127.0.0.1:" + std::to_string(nginx.tls_port()) + " is not trusted"),
            std::string::npos)
      << network->message;
  EXPECT_NE(network->message.find("pass the server's certificate as a trusted CA file"), std::string::npos)
      << network->message;
}

// Keeps the origin and the last fetcher alive for the whole test. A fresh origin is started in
// SetUp, so its request count starts at zero in each test.
class ThroughProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = ScriptedServer::start();
    ASSERT_TRUE(started.has_value()) << started.error();
    origin_ = std::move(*started);
    origin_->serve("/f", Content::of("through the proxy"));
  }

  std::expected<HttpResponse, FetchError> fetch(ProxyConfig proxy) {
    auto request = test::request_for(origin_->url("/f"));
    request.proxy = std::move(proxy);
    // A second fetch in the same test replaces the first fetcher, so proxy settings do not carry
    // over from one call to the next.
    fetcher_.emplace(test::context_for(request), 0);
    return fetcher_->send(std::nullopt, request.url, std::nullopt);
  }

  std::unique_ptr<ScriptedServer> origin_;
  std::optional<HttpFetcher> fetcher_;
};

TEST_F(ThroughProxy, TinyproxyGetsBasicCredentialsOnTheFirstRequest) {
  NUVEX_LAUNCH_OR_SKIP(proxy, Tinyproxy::start());
  auto response = fetch(ProxyConfig{ProxyConfig::Http{proxy.proxy_url(), proxy.login().user, proxy.login().password}});
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  // A proxy that requires a login answers 407 to a request without one: a 200 on the only
  // request that reached the origin shows the first request carried the credentials.
  EXPECT_EQ(response->status(), 200);
  EXPECT_EQ(test::read_body(*response).value(), "through the proxy");
  EXPECT_EQ(origin_->request_count(), 1u);
  // The login is meant for the proxy alone and must not be passed on to the origin.
  EXPECT_FALSE(origin_->requests()[0].header("proxy-authorization").has_value());
}

TEST_F(ThroughProxy, TinyproxyWithoutCredentialsAnswers407AsAResponse) {
  NUVEX_LAUNCH_OR_SKIP(proxy, Tinyproxy::start());
  auto response = fetch(ProxyConfig{ProxyConfig::Http{proxy.proxy_url(), std::nullopt, std::nullopt}});
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  // The proxy's refusal arrives as an ordinary response and not as a FetchError, so callers have
  // to look at the status to notice it.
  EXPECT_EQ(response->status(), 407);
  EXPECT_EQ(origin_->request_count(), 0u);
}

TEST_F(ThroughProxy, SystemModeTakesTheProxyFromTheEnvironment) {
  NUVEX_LAUNCH_OR_SKIP(proxy, Tinyproxy::start());
  const std::string with_login = "http://" + proxy.login().user + ":" + proxy.login().password + "@127.0.0.1:" +
                                 std::to_string(proxy.port());
  ::setenv("http_proxy", with_login.c_str(), 1);
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  // The direct request goes first, which fixes its place as entry 0 in the origin's log. Both
  // requests are made before the results are asserted, so that a failed assertion cannot return
  // early and leave http_proxy set for later tests.
  auto direct = fetch(ProxyConfig{ProxyConfig::None{}});
  auto response = fetch(ProxyConfig{ProxyConfig::System{}});
  ::unsetenv("http_proxy");
  ASSERT_TRUE(direct.has_value()) << records::debug_text(direct.error().error);
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  EXPECT_EQ(response->status(), 200);
  ASSERT_EQ(origin_->request_count(), 2u);
  // `None` ignores the environment; `System` goes through the proxy, which adds its Via.
  EXPECT_FALSE(origin_->requests()[0].header("via").has_value());
  EXPECT_TRUE(origin_->requests()[1].header("via").has_value());
}

TEST_F(ThroughProxy, MicrosocksWithLoginCarriesTheRequest) {
  NUVEX_LAUNCH_OR_SKIP(proxy, Microsocks::start());
  auto response = fetch(ProxyConfig{ProxyConfig::Socks5{proxy.proxy_url(), proxy.login().user, proxy.login().password}});
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  EXPECT_EQ(response->status(), 200);
  EXPECT_EQ(test::read_body(*response).value(), "through the proxy");
}

TEST_F(ThroughProxy, MicrosocksRefusesAWrongLogin) {
  NUVEX_LAUNCH_OR_SKIP(proxy, Microsocks::start());
  auto response =
      fetch(ProxyConfig{ProxyConfig::Socks5{proxy.proxy_url(), proxy.login().user, std::string("wrong")}});
  ASSERT_FALSE(response.has_value());
  // A SOCKS5 proxy refuses the login during its own handshake, before HTTP is spoken, so there is
  // no status to report. The failure is an error of class Transport, in contrast to the 407
  // response of an HTTP proxy.
  EXPECT_EQ(response.error().retry_class, RetryClass::Transport);
  EXPECT_EQ(origin_->request_count(), 0u);
}

}  // namespace
}  // namespace nuvex::engine::http
