#include <gtest/gtest.h>

#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-engine/http/client/proxy_url.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;
using records::EngineErrorKind;
using records::ProxyConfig;

TEST(ProxyUrl, SocksAddressesGetSocks5hAndEncodedCredentials) {
  EXPECT_EQ(proxy_url_with_credentials("127.0.0.1:1080", std::string("a user"), std::string("p@ss"), true).value(),
            "socks5h://a%20user:p%40ss@127.0.0.1:1080");
  EXPECT_EQ(proxy_url_with_credentials("[::1]:1080", std::string("u"), std::nullopt, true).value(), "socks5h://u@[::1]:1080");
  EXPECT_EQ(proxy_url_with_credentials("socks5://h:1080", std::nullopt, std::nullopt, true).value(), "socks5h://h:1080");
  EXPECT_EQ(proxy_url_with_credentials("http://h:3128", std::nullopt, std::nullopt, true).value(), "http://h:3128/");
  EXPECT_EQ(proxy_url_with_credentials("h:3128", std::nullopt, std::nullopt, false).value(), "http://h:3128/");
  EXPECT_EQ(proxy_url_with_credentials("h:3128", std::string("u"), std::nullopt, false).value(), "http://u@h:3128/");
}

TEST(ProxyUrl, AddressesThatDoNotParseFailWithProxyPrefix) {
  for (const char* bad : {"http://[::1:3128", "http://h:65536"}) {
    const auto got = proxy_url_with_credentials(bad, std::nullopt, std::nullopt, false);
    ASSERT_FALSE(got.has_value()) << bad;
    ASSERT_TRUE(got.error().is(EngineErrorKind::InvalidUrl));
    EXPECT_TRUE(got.error().get<records::engine_error::InvalidUrl>()->message.starts_with("proxy: ")) << bad;
  }
}

TEST(BuildHttpClient, RefusesAUserAgentWithALineFeed) {
  ClientSettings settings;
  settings.user_agent = "Vandu\nX-Injected: 1";
  const auto client = build_http_client(settings);
  ASSERT_FALSE(client.has_value());
  ASSERT_TRUE(client.error().is(EngineErrorKind::Network));
  EXPECT_TRUE(client.error().get<records::engine_error::Network>()->message.starts_with("cannot create HTTP client: "));
  settings.user_agent = "Vandu\t1.0 \xC3\xA9";
  EXPECT_TRUE(build_http_client(settings).has_value());
}

TEST(BuildHttpClient, RefusesBadProxyAddresses) {
  ClientSettings settings;
  settings.proxy.value = ProxyConfig::Http{"http://[::1", std::nullopt, std::nullopt};
  auto client = build_http_client(settings);
  ASSERT_FALSE(client.has_value());
  EXPECT_TRUE(client.error().get<records::engine_error::InvalidUrl>()->message.starts_with("proxy: "));
  settings.proxy.value = ProxyConfig::Socks5{"ftp://h:21", std::nullopt, std::nullopt};
  client = build_http_client(settings);
  ASSERT_FALSE(client.has_value());
  EXPECT_TRUE(client.error().is(EngineErrorKind::InvalidUrl));
}

TEST(RangeHeader, WritesInclusiveEnds) {
  EXPECT_EQ(range_header_value({0, 100}), "bytes=0-99");
  EXPECT_EQ(range_header_value({100, 100}), "bytes=100-");
  EXPECT_EQ(range_header_value({5, std::nullopt}), "bytes=5-");
  EXPECT_EQ(range_header_value({1000, 10}), "bytes=1000-");
}

class BuildRequest : public ::testing::Test {
 protected:
  std::shared_ptr<HttpContext> context(records::HttpMethod method = records::HttpMethod::Get) {
    records::DownloadRequest request;
    request.url = "https://files.example/f.zip";
    request.mirrors = {"https://mirror.example/f.zip"};
    request.method = method;
    request.headers = {{"Authorization", "Bearer t"}, {"X-Extra", "1"}};
    request.cookies = "sid=1";
    if (method == records::HttpMethod::Post) request.body = "a=1";
    auto ctx = HttpContext::create(HttpDefaults{}, request, request.url, std::nullopt);
    EXPECT_TRUE(ctx.has_value());
    return *ctx;
  }
};

TEST_F(BuildRequest, CredentialsGoToOwnSourcesAndCookiesOnlyToThePrimaryOrigin) {
  HttpFetcher fetcher(context(), 0);
  struct Case {
    const char* url;
    bool authorization;
    bool cookie;
  };
  for (const Case c : {Case{"https://files.example/other", true, true}, Case{"https://mirror.example/f.zip", true, false},
                       Case{"http://files.example/f.zip", false, false}, Case{"https://elsewhere.example/", false, false}}) {
    const HttpRequest r = fetcher.build_request(c.url, std::nullopt, std::nullopt, std::string("Basic eA=="));
    EXPECT_EQ(r.headers.values("authorization").size(), c.authorization ? 2u : 0u) << c.url;
    EXPECT_EQ(r.headers.contains("cookie"), c.cookie) << c.url;
    EXPECT_TRUE(r.headers.contains("x-extra"));
    EXPECT_FALSE(r.headers.contains("range"));
    EXPECT_EQ(r.method, "GET");
    EXPECT_FALSE(r.body.has_value());
  }
}

TEST_F(BuildRequest, IfRangeIsLeftOutWhenItCannotBeSent) {
  HttpFetcher fetcher(context(), 0);
  const std::string url = "https://files.example/f.zip";
  EXPECT_EQ(fetcher.build_request(url, RequestRange{0, 100}, std::string("\"a\tb\""), std::nullopt)
                .headers.values("if-range"),
            std::vector<std::string_view>{"\"a\tb\""});
  EXPECT_FALSE(fetcher.build_request(url, std::nullopt, std::string("\"a\nb\""), std::nullopt).headers.contains("if-range"));
  EXPECT_TRUE(fetcher.build_request(url, std::nullopt, std::string("\"\xC3\xA9\""), std::nullopt).headers.contains("if-range"));
  const HttpRequest r = fetcher.build_request(url, RequestRange{0, 100}, std::nullopt, std::string("Basic a\r\nX: y"));
  EXPECT_EQ(r.headers.values("range"), std::vector<std::string_view>{"bytes=0-99"});
  ASSERT_TRUE(r.build_error.has_value());
  EXPECT_EQ(FetchError::from_client_error(*r.build_error).retry_class, RetryClass::Permanent);
}

TEST_F(BuildRequest, PostCarriesItsBody) {
  HttpFetcher fetcher(context(records::HttpMethod::Post), 0);
  const HttpRequest r = fetcher.build_request("https://files.example/f.zip", std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.body, "a=1");
}

TEST(HttpContext, TakesSettingsFromTheRequestOrTheDefaults) {
  HttpDefaults defaults;
  defaults.user_agent = "Configured/1";
  defaults.proxy.value = ProxyConfig::System{};
  records::DownloadRequest request;
  request.url = "https://h/f";
  request.user_agent = "";
  request.window = std::pair<std::uint64_t, std::uint64_t>{5, 5};
  request.auth = records::Credentials{"u", "p", records::AuthScheme::Ntlm};
  auto ctx = HttpContext::create(defaults, request, request.url, std::nullopt);
  ASSERT_TRUE(ctx.has_value());
  EXPECT_EQ((*ctx)->client_settings().user_agent, "Configured/1");
  EXPECT_EQ((*ctx)->client_settings().proxy, defaults.proxy);
  EXPECT_EQ((*ctx)->client_settings().max_idle_per_host, 1u);
  EXPECT_FALSE((*ctx)->window().has_value());
  EXPECT_TRUE((*ctx)->ntlm_in_use().load());

  request.user_agent = "Mine/2";
  request.proxy = ProxyConfig{ProxyConfig::None{}};
  request.window = std::pair<std::uint64_t, std::uint64_t>{5, 6};
  ctx = HttpContext::create(defaults, request, request.url, std::nullopt);
  ASSERT_TRUE(ctx.has_value());
  EXPECT_EQ((*ctx)->client_settings().user_agent, "Mine/2");
  EXPECT_EQ((*ctx)->client_settings().proxy, *request.proxy);
  EXPECT_TRUE((*ctx)->window().has_value());

  defaults.tls = std::unexpected(EngineError::network("TLS setup failed: x"));
  EXPECT_EQ(HttpContext::create(defaults, request, request.url, std::nullopt).error(),
            EngineError::network("TLS setup failed: x"));
}

TEST(HttpFetcher, AClientBuildFailureAnswersEverySendWithoutConnecting) {
  HttpDefaults defaults;
  defaults.user_agent = "bad\nagent";
  records::DownloadRequest request;
  request.url = "http://127.0.0.1:1/f";
  auto ctx = HttpContext::create(defaults, request, request.url, std::nullopt);
  ASSERT_TRUE(ctx.has_value());
  HttpFetcher fetcher(*ctx, 0);
  for (int i = 0; i < 2; ++i) {
    const auto got = fetcher.send(std::nullopt, request.url, std::nullopt);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().retry_class, RetryClass::Permanent);
    EXPECT_TRUE(got.error().error.is(EngineErrorKind::Network));
  }
}


TEST(HttpContext, TakesTheEnginesConfigurationAndTlsPolicy) {
  core::EngineConfig config;
  config.user_agent = "Engine/3";
  config.proxy.value = ProxyConfig::None{};
  config.read_timeout = std::chrono::seconds(7);
  auto engine = core::Engine::create(config, engine_tls_build("/tmp/roots.pem"));
  records::DownloadRequest request;
  request.url = "https://h/f";
  auto ctx = HttpContext::create(*engine, request, request.url, std::nullopt);
  ASSERT_TRUE(ctx.has_value());
  EXPECT_EQ((*ctx)->client_settings().user_agent, "Engine/3");
  EXPECT_EQ((*ctx)->client_settings().read_timeout, std::chrono::seconds(7));
  EXPECT_EQ((*ctx)->client_settings().tls.ca_file, std::filesystem::path("/tmp/roots.pem"));

  auto failing = core::Engine::create(config, [] {
    return std::expected<std::shared_ptr<const TlsClientConfig>, std::string>(std::unexpected(std::string("no TLS")));
  });
  EXPECT_EQ(HttpContext::create(*failing, request, request.url, std::nullopt).error(),
            EngineError::network("TLS setup failed: no TLS"));
}

}  // namespace
}  // namespace nuvex::engine::http
