#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "nuvex-engine/http/client/auth.hpp"
#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/launchers/apache.hpp"
#include "testing/launchers/gtest_skip.hpp"

namespace nuvex::engine::http {
namespace {

using records::AuthScheme;
using records::Credentials;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServer;
using testing::http_server::ScriptedServerTest;

// "Basic " + base64("ann:pw1")
const std::string kAnnBasic = "Basic YW5uOnB3MQ==";

records::DownloadRequest login_request(std::string url, AuthScheme scheme) {
  auto request = test::request_for(std::move(url));
  request.auth = Credentials{"ann", "pw1", scheme};
  return request;
}

std::optional<std::string> authorization_of(const testing::http_server::LoggedRequest& logged) {
  return logged.header("authorization");
}

struct ChallengeCase {
  const char* name;
  std::optional<AuthScheme> scheme;  // none: no credentials
  std::size_t requests;
  int status;
  bool first_carries_basic;
};
void PrintTo(const ChallengeCase& c, std::ostream* os) { *os << c.name; }

class BasicChallengeTest : public ScriptedServerTest, public ::testing::WithParamInterface<ChallengeCase> {};

// Over plain http nothing is sent before the 401, whatever the scheme; a download without
// credentials gets the 401 after one request.
TEST_P(BasicChallengeTest, PlainHttpWaitsForTheChallenge) {
  const ChallengeCase& c = GetParam();
  server().script("/f", {Reply::challenge({"Basic realm=\"r\""}).unless_authorized(kAnnBasic)},
                  Reply::challenge({"Basic realm=\"r\""}).unless_authorized(kAnnBasic));
  server().serve("/f", Content::of("secret file"));
  auto request = c.scheme ? login_request(server().url("/f"), *c.scheme) : test::request_for(server().url("/f"));
  HttpFetcher fetcher(test::context_for(request), 0);
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  EXPECT_EQ(response->status(), c.status);
  const auto log = server().requests();
  ASSERT_EQ(log.size(), c.requests);
  EXPECT_EQ(authorization_of(log[0]).has_value(), c.first_carries_basic);
  if (c.status == 200) {
    EXPECT_EQ(authorization_of(log.back()), kAnnBasic);
    EXPECT_EQ(test::read_body(*response).value(), "secret file");
  }
}

const ChallengeCase kChallengeCases[] = {
    {"NoCredentials", std::nullopt, 1, 401, false},
    {"Auto", AuthScheme::Auto, 2, 200, false},
    {"BasicOverHttp", AuthScheme::Basic, 2, 200, false},
    {"DigestRefusesBasic", AuthScheme::Digest, 1, 401, false},
    {"NtlmRefusesBasic", AuthScheme::Ntlm, 1, 401, true},
};
INSTANTIATE_TEST_SUITE_P(Schemes, BasicChallengeTest, ::testing::ValuesIn(kChallengeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class HttpsAuthTest : public testing::http_server::ScriptedHttpsServerTest {
 protected:
  HttpDefaults defaults() const {
    HttpDefaults d = test::loopback_defaults();
    d.tls = TlsClientConfig{{}, std::filesystem::path(ca_file())};
    return d;
  }
};

TEST_F(HttpsAuthTest, BasicIsSentOnTheFirstRequestOverHttpsAndAutoWaits) {
  server().serve("/f", Content::of("x"));
  auto basic = login_request(server().url("/f"), AuthScheme::Basic);
  HttpFetcher basic_fetcher(test::context_for(basic, defaults()), 0);
  ASSERT_TRUE(basic_fetcher.send(std::nullopt, basic.url, std::nullopt).has_value());
  auto automatic = login_request(server().url("/f"), AuthScheme::Auto);
  HttpFetcher auto_fetcher(test::context_for(automatic, defaults()), 0);
  ASSERT_TRUE(auto_fetcher.send(std::nullopt, automatic.url, std::nullopt).has_value());
  const auto log = server().requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(authorization_of(log[0]), kAnnBasic);
  EXPECT_FALSE(authorization_of(log[1]).has_value());
}

struct PreferenceCase {
  const char* name;
  std::vector<std::string> challenges;
  const char* answered_with;
  bool ntlm_in_use;
};
void PrintTo(const PreferenceCase& c, std::ostream* os) { *os << c.name; }

class AutoPreferenceTest : public ScriptedServerTest, public ::testing::WithParamInterface<PreferenceCase> {};

// Under `auto` the answer to a 401 uses Digest over NTLM over Basic, in whatever order the
// server lists them.
TEST_P(AutoPreferenceTest, TheStrongestOfferedSchemeAnswers) {
  const PreferenceCase& c = GetParam();
  server().script("/f", {Reply::challenge(c.challenges)}, Reply::with_status(403));
  auto request = login_request(server().url("/f"), AuthScheme::Auto);
  auto context = test::context_for(request);
  HttpFetcher fetcher(context, 0);
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  const auto log = server().requests();
  ASSERT_GE(log.size(), 2u);
  EXPECT_TRUE(authorization_of(log[1]).value_or("").starts_with(c.answered_with)) << authorization_of(log[1]).value_or("");
  EXPECT_EQ(context->ntlm_in_use().load(), c.ntlm_in_use);
}

const PreferenceCase kPreferenceCases[] = {
    {"DigestAfterBasic", {"Basic realm=\"r\"", "Digest realm=\"r\", nonce=\"abc\", qop=\"auth\""}, "Digest ", false},
    {"NtlmOverBasic", {"Basic realm=\"r\"", "NTLM"}, "NTLM ", true},
    {"DigestOverNtlm", {"NTLM", "Basic realm=\"r\"", "Digest realm=\"r\", nonce=\"abc\""}, "Digest ", false},
};
INSTANTIATE_TEST_SUITE_P(Challenges, AutoPreferenceTest, ::testing::ValuesIn(kPreferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Credentials and cookies stay with the download's own origin: a redirect to another port of the
// same host receives neither.
TEST_F(ScriptedServerTest, ARedirectToAnotherOriginCarriesNoLoginOrCookie) {
  auto other = ScriptedServer::serving("/there", Content::of("elsewhere"));
  server().script("/f", {Reply::challenge({"Basic realm=\"r\""})}, Reply::redirect_to(other->url("/there")));
  auto request = login_request(server().url("/f"), AuthScheme::Auto);
  request.cookies = "sid=abc";
  HttpFetcher fetcher(test::context_for(request), 0);
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  EXPECT_EQ(response->status(), 200);
  ASSERT_EQ(other->request_count(), 1u);
  const auto there = other->requests()[0];
  EXPECT_FALSE(there.header("authorization").has_value());
  EXPECT_FALSE(there.header("cookie").has_value());
  EXPECT_EQ(server().requests()[0].header("cookie"), "sid=abc");
  EXPECT_EQ(server().requests()[1].header("authorization"), kAnnBasic);
}

// Without credentials too: the download's own Authorization and Cookie headers stay behind
// when a redirect leads to another origin.
TEST_F(ScriptedServerTest, ARedirectToAnotherOriginDropsOwnHeaders) {
  auto other = ScriptedServer::serving("/there", Content::of("elsewhere"));
  server().script("/f", {Reply::redirect_to(other->url("/there"))});
  auto request = test::request_for(server().url("/f"));
  request.cookies = "sid=abc";
  request.headers = {{"Authorization", "Bearer own-token"}};
  HttpFetcher fetcher(test::context_for(request), 0);
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  EXPECT_EQ(response->status(), 200);
  EXPECT_EQ(server().requests()[0].header("authorization"), "Bearer own-token");
  ASSERT_EQ(other->request_count(), 1u);
  EXPECT_FALSE(other->requests()[0].header("authorization").has_value());
  EXPECT_FALSE(other->requests()[0].header("cookie").has_value());
}

// The fetcher's Digest answer is accepted by apache2's mod_auth_digest (MD5, qop=auth), also
// for a later ranged request on the same fetcher.
TEST(ApacheDigestAuth, DigestLoginReadsTheFile) {
  auto dir = testing::fixtures::TempDir::create("auth").value();
  std::ofstream(dir.path() / "file.bin") << "0123456789abcdef";
  NUVEX_LAUNCH_OR_SKIP(apache, testing::launchers::ApacheDigest::start({.root = dir.path(), .user = "ann", .password = "pw1"}));
  for (const AuthScheme scheme : {AuthScheme::Digest, AuthScheme::Auto}) {
    auto request = login_request(apache.url("/file.bin"), scheme);
    HttpFetcher fetcher(test::context_for(request), 0);
    for (int round = 0; round < 2; ++round) {
      auto response = fetcher.send(RequestRange{4, 8}, request.url, std::nullopt);
      ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
      EXPECT_EQ(response->status(), 206);
      EXPECT_EQ(test::read_body(*response).value(), "4567");
    }
  }
  auto wrong = login_request(apache.url("/file.bin"), AuthScheme::Digest);
  wrong.auth->password = "nope";
  HttpFetcher refused(test::context_for(wrong), 0);
  auto response = refused.send(std::nullopt, wrong.url, std::nullopt);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status(), 401);
}

}  // namespace
}  // namespace nuvex::engine::http
