/*
 * Checks when a download request gains the hub's bearer token and when it is left as it came. The
 * table pairs an endpoint setting with an address and says whether the header is expected, and one
 * parameterized test runs each row. Separate tests cover where the token comes from and what is
 * logged when it is held back. The log is captured throughout the table because the token must not
 * show up there either way.
 */
#include "nuvex-core/manager/jobs/hub_auth.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"

namespace nuvex::core::manager::jobs {
namespace {

namespace records = engine::records;
using Headers = std::vector<records::HeaderPair>;

constexpr const char* kToken = "hf_secret";

struct AuthCase {
  const char* what;
  std::string endpoint;  // the setting; empty: the public hub
  std::string url;
  bool gains;
  // Defaulted so that rows without headers of their own can leave it out.
  Headers headers = {};
};
// GoogleTest finds this by argument lookup and prints the row's name on failure in place of its
// raw bytes.
void PrintTo(const AuthCase& c, std::ostream* os) { *os << c.what; }

class ApplyHubAuth : public ::testing::TestWithParam<AuthCase> {};

TEST_P(ApplyHubAuth, AddsTheTokenToHubFileDownloadsOnly) {
  const AuthCase& c = GetParam();
  settings::Settings s;
  s.hugging_face.endpoint = c.endpoint;
  s.hugging_face.token = kToken;
  records::DownloadRequest request;
  request.url = c.url;
  request.headers = c.headers;
  // Capturing has to begin before the call, or the check for the token in the log would prove
  // nothing.
  log::CapturedLog log;
  auto out = apply_hub_auth(request, s, platform::FakeEnvironment());
  ASSERT_TRUE(out);
  Headers expected = c.headers;
  // The new header goes after the row's own, and the comparison covers order as well as content.
  if (c.gains) expected.emplace_back("Authorization", std::string("Bearer ") + kToken);
  EXPECT_EQ(out->headers, expected);
  EXPECT_FALSE(log.contains(kToken));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ApplyHubAuth,
    ::testing::Values(
        AuthCase{"file_on_the_endpoint", "https://hub.example/", "https://hub.example/org/m/resolve/abc/m.gguf", true,
                 {{"X-Other", "1"}}},
        AuthCase{"endpoint_with_its_default_port", "https://hub.example:443", "https://hub.example/o/m/resolve/main/f",
                 true},
        AuthCase{"explicit_header_in_capitals_stays", "", "https://huggingface.co/o/m/resolve/main/f", false,
                 {{"AUTHORIZATION", "Basic eA=="}}},
        AuthCase{"api_address", "", "https://huggingface.co/api/models/o/m", false},
        AuthCase{"public_host", "", "https://huggingface.co/o/m/resolve/main/f", true},
        AuthCase{"public_www_host", "", "https://www.huggingface.co/o/m/resolve/main/f", true},
        AuthCase{"public_short_host", "", "https://hf.co/o/m/resolve/main/f", true},
        AuthCase{"public_host_over_http", "", "http://huggingface.co/o/m/resolve/main/f", false},
        AuthCase{"public_host_on_another_port", "", "https://huggingface.co:8443/o/m/resolve/main/f", false},
        AuthCase{"mirror_host_is_not_the_hub", "", "https://hf-mirror.com/o/m/resolve/main/f", false},
        AuthCase{"custom_endpoint_leaves_the_public_hub_alone", "https://hub.example",
                 "https://huggingface.co/o/m/resolve/main/f", false},
        AuthCase{"http_endpoint_on_another_host_withheld", "http://hub.example", "http://hub.example/o/m/resolve/main/f",
                 false},
        AuthCase{"http_endpoint_on_127_0_0_1", "http://127.0.0.1:8080", "http://127.0.0.1:8080/o/m/resolve/main/f", true},
        AuthCase{"http_endpoint_on_127_8_9_10", "http://127.8.9.10", "http://127.8.9.10/o/m/resolve/main/f", true},
        AuthCase{"http_endpoint_on_localhost", "http://LOCALHOST:81", "http://localhost:81/o/m/resolve/main/f", true},
        AuthCase{"http_endpoint_on_ipv6_loopback", "http://[::1]:81", "http://[::1]:81/o/m/resolve/main/f", true},
        AuthCase{"http_endpoint_on_a_loopback_look_alike", "http://127.0.0.1.example",
                 "http://127.0.0.1.example/o/m/resolve/main/f", false}));

// With no token in the settings, HF_TOKEN from the environment is used; with neither, the request
// passes through without a header and without an error.
TEST(ApplyHubAuthToken, NoTokenNoHeaderAndTheEnvironmentIsConsulted) {
  settings::Settings s;
  records::DownloadRequest request;
  request.url = "https://huggingface.co/o/m/resolve/main/f";
  EXPECT_TRUE(apply_hub_auth(request, s, platform::FakeEnvironment())->headers.empty());
  platform::FakeEnvironment env;
  env.set("HF_TOKEN", "hf_env");
  EXPECT_EQ(apply_hub_auth(request, s, env)->headers, (Headers{{"Authorization", "Bearer hf_env"}}));
}

// Holding the token back is not a failure: the request still comes out, and a single record
// explains why the header is absent. The query is checked too, since a signature in the address
// should not reach the log.
TEST(ApplyHubAuthToken, WithheldTokenIsLoggedWithoutIt) {
  settings::Settings s;
  s.hugging_face.endpoint = "http://hub.example";
  s.hugging_face.token = kToken;
  records::DownloadRequest request;
  request.url = "http://hub.example/o/m/resolve/main/f?sig=1";
  log::CapturedLog log;
  EXPECT_TRUE(apply_hub_auth(request, s, platform::FakeEnvironment())->headers.empty());
  EXPECT_EQ(log.sink().records().size(), 1u);
  EXPECT_TRUE(log.contains("hub token withheld"));
  EXPECT_FALSE(log.contains(kToken));
  EXPECT_FALSE(log.contains("sig=1"));
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
