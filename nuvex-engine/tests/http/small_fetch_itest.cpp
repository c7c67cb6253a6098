#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <thread>

#include "nuvex-engine/http/small_fetch.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;

constexpr std::uint64_t kLimit = 1'000;

struct LimitCase {
  const char* name;
  std::size_t size;
  bool chunked;
  bool fits;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class SmallFetchLimitTest : public ScriptedServerTest, public ::testing::WithParamInterface<LimitCase> {};

// A success may hold the limit exactly; one byte more is refused, from its announced length
// without reading, or as the frame that crosses the limit arrives.
TEST_P(SmallFetchLimitTest, ASuccessfulBodyMustFitTheLimit) {
  const LimitCase& c = GetParam();
  const std::string body(c.size, 'x');
  server().serve("/f", Content::of(body));
  if (c.chunked) server().script("/f", {Reply().chunked(100)});
  // An announced length over the limit is refused from the head: the server holds the body
  // back, and a read of it would only end with the read time-out.
  if (!c.chunked && !c.fits) server().script("/f", {Reply().stall_after(0)});
  auto got = fetch_small(test::loopback_defaults(), test::request_for(server().url("/f")), kLimit);
  if (c.fits) {
    ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
    EXPECT_EQ(got->body, body);
  } else {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), EngineError::unsupported("the file is too large"));
  }
}

const LimitCase kLimitCases[] = {
    {"ExactlyTheLimit", kLimit, false, true},
    {"OneByteMore", kLimit + 1, false, false},
    {"ChunkedAtTheLimit", kLimit, true, true},
    {"ChunkedPastTheLimit", kLimit + 1, true, false},
};
INSTANTIATE_TEST_SUITE_P(Sizes, SmallFetchLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The descriptors of this process connected to `port` on loopback, with whether each is
// close-on-exec.
std::vector<bool> connections_to(std::uint16_t port) {
  std::vector<bool> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) continue;
    if (ntohs(peer.sin_port) != port) continue;
    const int flags = ::fcntl(fd, F_GETFD);
    found.push_back(flags >= 0 && (flags & FD_CLOEXEC) != 0);
  }
  return found;
}

// A download's connection is close-on-exec from the start: a program started while it is open
// (a web view's process, the video tool) must not keep it open after the download let it go.
TEST_F(ScriptedServerTest, AConnectionIsNotHandedToProgramsStartedMeanwhile) {
  server().serve("/slow", Content::of(std::string(4'000, 's')));
  server().script("/slow", {Reply().trickle(2'000)});
  std::atomic<bool> done{false};
  std::jthread fetch([&] {
    (void)fetch_small(test::loopback_defaults(), test::request_for(server().url("/slow")), 1'000'000);
    done = true;
  });
  std::vector<bool> seen;
  while (!done && seen.empty()) seen = connections_to(server().port());
  fetch.join();
  ASSERT_FALSE(seen.empty()) << "the fetch ended before its connection was seen";
  EXPECT_EQ(seen, std::vector<bool>(seen.size(), true));
}

TEST_F(ScriptedServerTest, SmallFetchCutsAnErrorPageOrRefusesItsStatus) {
  const std::string page(5'000, 'p');
  server().script("/missing", {Reply::with_status(404, page)}, Reply::with_status(404, page));
  const auto request = test::request_for(server().url("/missing"));
  auto raw = fetch_small_response(test::loopback_defaults(), request, kLimit);
  ASSERT_TRUE(raw.has_value()) << records::debug_text(raw.error());
  EXPECT_EQ(raw->status, 404);
  EXPECT_EQ(raw->body, page.substr(0, kLimit));
  auto refused = fetch_small(test::loopback_defaults(), request, kLimit);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), EngineError::http(404));
}

TEST_F(ScriptedServerTest, SmallFetchSendsAPlainGetAndKeepsTheContentType) {
  server().script("/api", {Reply::text("{}", "application/json; charset=utf-8")});
  auto request = test::request_for(server().url("/api"));
  request.method = records::HttpMethod::Post;
  request.body = "q=1";
  request.auth = records::Credentials{"ann", "pw1", records::AuthScheme::Basic};
  request.cookies = "sid=abc";
  auto got = fetch_small(test::loopback_defaults(), request, kLimit);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  EXPECT_EQ(got->content_type, "application/json; charset=utf-8");
  EXPECT_EQ(got->final_url, request.url);
  const auto logged = server().requests()[0];
  EXPECT_EQ(logged.method, "GET");
  EXPECT_TRUE(logged.body.empty());
  EXPECT_FALSE(logged.header("authorization").has_value());
  EXPECT_EQ(logged.header("cookie"), "sid=abc");
}

// A proxy that wants a login: the fetch asks for one instead of reporting a bare status.
TEST_F(ScriptedServerTest, SmallFetchTurnsAProxyLoginIntoAuthRequired) {
  server().script_request(0, Reply::with_status(407).header("Proxy-Authenticate", "Basic realm=\"proxy\""));
  HttpDefaults defaults = test::loopback_defaults();
  defaults.proxy.value = records::ProxyConfig::Http{server().origin(), std::nullopt, std::nullopt};
  auto got = fetch_small(defaults, test::request_for("http://files.example/f"), kLimit);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), EngineError::auth_required());
}

}  // namespace
}  // namespace nuvex::engine::http
