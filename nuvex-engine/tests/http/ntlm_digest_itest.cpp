/*
 * Checks that HttpFetcher logs in with NTLM and Digest, on the wire and against real peers. Local
 * servers play the site: an in-process AuthServer challenges and verifies answers, and nginx over
 * TLS shows which HTTP version is chosen. The tests first pin the verifiers themselves, with known
 * MD4 values and with curl as an independent client, so a later failure points at the fetcher.
 * Each fetcher test builds a request with credentials, turns it into a context, sends once, then
 * reads the server's log to count requests and see which carried an Authorization header.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>

#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/tests/http/support/auth_server.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "nuvex-engine/tests/http/support/login_verifiers.hpp"
#include "testing/clients/curl_cli.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::engine::http {
namespace {

using records::AuthScheme;
using records::Credentials;
using testing::clients::run_curl;

// The one account the NTLM site accepts: domain, user, password. Tests spell the same values out
// in their credentials, so a change here must be repeated there.
const test::NtlmAccount kAccount{"CORP", "ann", "pw1"};

// An NTLM-protected file; records every authenticate message it sees.
class NtlmSite {
 public:
  // The handler keeps `this` and hands out pointers to the members, so an NtlmSite must stay at
  // one address while its server lives. `other_challenges` are extra WWW-Authenticate values
  // passed on to the NTLM answer, such as a Basic offer to compete with it.
  explicit NtlmSite(std::vector<std::string> other_challenges = {})
      : server_(test::AuthServer::start([this, other = std::move(other_challenges)](
                                            const test::AuthServerRequest& request, test::ConnectionState& state) {
          return test::answer_ntlm(request, state, kAccount, other, &seen_, &mutex_, "protected file");
        })) {}

  std::string url() const { return server_->url("/file"); }
  std::vector<test::AuthServerRequest> requests() const { return server_->requests(); }
  // Returns a copy made under the lock, because the handler may append while a test reads.
  std::vector<test::NtlmAuthenticate> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  // Member order matters: the mutex and the vector exist before the server starts and can call the
  // handler, and on destruction the server goes first, while both are still there.
  mutable std::mutex mutex_;
  std::vector<test::NtlmAuthenticate> seen_;
  std::unique_ptr<test::AuthServer> server_;
};

TEST(LoginVerifiers, Md4MatchesItsReferenceValues) {
  auto hex = [](const std::string& bytes) {
    std::string out;
    // `unsigned char` keeps a byte like 0xd6 at 214 and so at two hex digits; where plain char is
    // signed it would hold -42.
    for (const unsigned char c : bytes) out += fmt::format("{:02x}", c);
    return out;
  };
  EXPECT_EQ(hex(test::md4("")), "31d6cfe0d16ae931b73c59d7e0c089c0");
  EXPECT_EQ(hex(test::md4("abc")), "a448017aaf21d8525fc10ae87aa6729d");
  // These 80 bytes exceed MD4's 64-byte block, so this value covers carrying state from one block
  // to the next, which the two short inputs do not.
  EXPECT_EQ(hex(test::md4("12345678901234567890123456789012345678901234567890123456789012345678901234567890")),
            "e33b4ddc9c38f2199c3e7b164fcc0536");
}

// The verifier itself accepts curl's own NTLM client with the right password only.
TEST(LoginVerifiers, NtlmVerifierAcceptsCurlAndRefusesAWrongPassword) {
  NtlmSite site;
  const auto good = run_curl({"--ntlm", "-u", "CORP\\ann:pw1", site.url()});
  ASSERT_TRUE(good.has_value()) << good.error();
  EXPECT_EQ(good->http_code, 200) << good->error;
  EXPECT_EQ(good->body, "protected file");
  const auto bad = run_curl({"--ntlm", "-u", "CORP\\ann:nope", site.url()});
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->http_code, 401);
  // One authenticate message per curl run: the site records the refused login as well as the
  // accepted one, so the count is 2 and not 1.
  ASSERT_EQ(site.seen().size(), 2u);
  EXPECT_EQ(site.seen()[0].user, "ann");
  EXPECT_EQ(site.seen()[0].domain, "CORP");
}

struct NtlmUserCase {
  const char* name;
  const char* username;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; a failing case then prints its name rather than raw bytes.
void PrintTo(const NtlmUserCase& c, std::ostream* os) { *os << c.name; }

class NtlmLoginTest : public ::testing::TestWithParam<NtlmUserCase> {};

// Scheme `ntlm`: the first request already carries the negotiate message, the exchange stays
// on one HTTP/1.1 connection, and both user name forms reach the server as user and domain.
TEST_P(NtlmLoginTest, TheFirstRequestNegotiatesAndTheServerAcceptsTheResponse) {
  NtlmSite site;
  auto request = test::request_for(site.url());
  request.auth = Credentials{GetParam().username, "pw1", AuthScheme::Ntlm};
  // Auto leaves the HTTP version open, so the HTTP/1.1 result below comes from the fetcher's own
  // choice and not from the request.
  request.http = records::HttpPreference::Auto;
  HttpFetcher fetcher(test::context_for(request), 0);
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  EXPECT_EQ(response->status(), 200);
  EXPECT_EQ(response->version(), HttpVersion::Http11);
  EXPECT_EQ(test::read_body(*response).value(), "protected file");
  const auto log = site.requests();
  // Exactly two requests: negotiate, then authenticate. A bare request sent first to fetch the
  // challenge would make it three.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].header("authorization").value_or("").starts_with("NTLM "));
  // NTLM authenticates a connection, not a single request, so an authenticate message sent on a
  // new connection would answer a challenge that connection never got.
  EXPECT_EQ(log[0].connection, log[1].connection);
  ASSERT_EQ(site.seen().size(), 1u);
  EXPECT_EQ(site.seen()[0].user, "ann");
  EXPECT_EQ(site.seen()[0].domain, "CORP");
}

const NtlmUserCase kNtlmUsers[] = {{"DomainBackslashUser", "CORP\\ann"}, {"UserAtDomain", "ann@CORP"}};
// The generator turns each case name into part of the test name, so names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Users, NtlmLoginTest, ::testing::ValuesIn(kNtlmUsers),
                         [](const auto& info) { return std::string(info.param.name); });

// Under `auto` an NTLM challenge beats Basic; the download then uses NTLM, so another fetcher
// of it opens with the negotiate message.
TEST(NtlmAuto, AChallengeSwitchesTheDownloadToNtlm) {
  NtlmSite site({"Basic realm=\"files\""});
  auto request = test::request_for(site.url());
  request.auth = Credentials{"CORP\\ann", "pw1", AuthScheme::Auto};
  // Both fetchers share this context, and the switch to NTLM travels through it: the first sets
  // `ntlm_in_use`, the second starts from it.
  auto context = test::context_for(request);
  HttpFetcher first(context, 0);
  auto response = first.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  EXPECT_EQ(response->status(), 200);
  EXPECT_TRUE(context->ntlm_in_use().load());
  // The first fetcher's request count is measured, not assumed; the checks on the second are
  // relative to it.
  const auto before = site.requests().size();
  EXPECT_FALSE(site.requests()[0].header("authorization").has_value());
  HttpFetcher second(context, 1);
  auto again = second.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->status(), 200);
  const auto log = site.requests();
  // Two more requests, negotiate and authenticate. Had the second fetcher waited for a challenge
  // again, there would be a third, and the entry at `before` would carry no header.
  ASSERT_EQ(log.size(), before + 2);
  EXPECT_TRUE(log[before].header("authorization").value_or("").starts_with("NTLM "));
}

// NTLM never goes over HTTP/2, even where the preference would offer it.
TEST(NtlmAuto, NtlmStaysOnHttp11OverTls) {
  auto dir = testing::fixtures::TempDir::create("ntlm-tls").value();
  // The temporary stream closes at the end of the statement, so the page is on disk before nginx
  // starts.
  std::ofstream(dir.path() / "index.html") << "served";
  NUVEX_LAUNCH_OR_SKIP(nginx, testing::launchers::Nginx::start({.root = dir.path(), .tls = true}));
  HttpDefaults defaults = test::loopback_defaults();
  // nginx presents a certificate from its own test CA, so the client has to be given that CA file
  // for the handshake to succeed.
  defaults.tls = TlsClientConfig{{}, std::filesystem::path(nginx.ca_file())};
  auto request = test::request_for(nginx.https_url("/index.html"));
  request.http = records::HttpPreference::Auto;
  request.auth = Credentials{"CORP\\ann", "pw1", AuthScheme::Ntlm};
  HttpFetcher fetcher(test::context_for(request, defaults), 0);
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  EXPECT_EQ(response->version(), HttpVersion::Http11);
  // The control: same server, same preference, no credentials. It must reach HTTP/2, which proves
  // that the server offers it and that NTLM alone caused HTTP/1.1 above.
  request.auth.reset();
  HttpFetcher plain(test::context_for(request, defaults), 0);
  auto h2 = plain.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(h2.has_value());
  EXPECT_EQ(h2->version(), HttpVersion::Http2);
}

struct DigestCase {
  const char* name;
  const char* algorithm;
};
void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

class DigestLoginTest : public ::testing::TestWithParam<DigestCase> {};

// Digest with qop=auth in both algorithms, checked by the test server's verifier, which curl's
// own Digest client passes too.
TEST_P(DigestLoginTest, TheAnswerProvesThePassword) {
  const std::string algorithm = GetParam().algorithm;
  const std::string nonce = "n0nce-" + algorithm;
  // The handler holds `algorithm` and `nonce` by reference; both are declared before the server
  // and so outlive it.
  auto server = test::AuthServer::start([&](const test::AuthServerRequest& r, test::ConnectionState&) {
    const auto authorization = r.header("authorization");
    if (authorization && test::verify_digest(*authorization, r.method, "ann", "pw1", "files", nonce, algorithm)) {
      return test::AuthServerAnswer{200, {}, "digest ok"};
    }
    return test::AuthServerAnswer{401, {{"WWW-Authenticate", test::digest_challenge("files", nonce, algorithm)}}, ""};
  });
  // The query string is deliberate: Digest hashes the request URI with its query, so a client that
  // left out `?x=1` while hashing would be caught by a verifier that looks at it.
  const auto curl = run_curl({"--digest", "-u", "ann:pw1", server->url("/f?x=1")});
  ASSERT_TRUE(curl.has_value());
  EXPECT_EQ(curl->http_code, 200);
  const auto wrong = run_curl({"--digest", "-u", "ann:bad", server->url("/f")});
  ASSERT_TRUE(wrong.has_value());
  EXPECT_EQ(wrong->http_code, 401);

  // Digest named outright and Digest picked from the challenge must behave alike, since either way
  // the nonce has to come from a 401 first.
  for (const AuthScheme scheme : {AuthScheme::Digest, AuthScheme::Auto}) {
    auto request = test::request_for(server->url("/f?x=1"));
    request.auth = Credentials{"ann", "pw1", scheme};
    HttpFetcher fetcher(test::context_for(request), 0);
    // The log already holds curl's requests and, on the second pass, those of the previous scheme,
    // so the counts below start from here.
    const auto before = server->requests().size();
    // Asks for a range, but this server answers 200 with the whole text; the fetcher passes that
    // on as it is, which is why the full "digest ok" is read.
    auto response = fetcher.send(RequestRange{0, 4}, request.url, std::nullopt);
    ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
    EXPECT_EQ(response->status(), 200);
    EXPECT_EQ(test::read_body(*response).value(), "digest ok");
    const auto log = server->requests();
    ASSERT_EQ(log.size(), before + 2);
    EXPECT_FALSE(log[before].header("authorization").has_value());
  }
}

const DigestCase kDigestCases[] = {{"Md5", "MD5"}, {"Sha256", "SHA-256"}};
INSTANTIATE_TEST_SUITE_P(Algorithms, DigestLoginTest, ::testing::ValuesIn(kDigestCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::http
