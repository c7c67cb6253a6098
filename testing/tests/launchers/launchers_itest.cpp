/*
 * Runs real servers and proxies as local child processes and checks their answers through the curl
 * program. The tests with content first make a folder or an in-process origin, then start the
 * launcher, and then compare status, headers and body with what was stored. Declaring the content
 * first matters, since locals are destroyed in reverse order and the server must go before the
 * folder it serves. The Launch tests cover process handling itself, the others the ready-made
 * server configurations.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "testing/clients/curl_cli.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"
#include "testing/launchers/apache.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"
#include "testing/launchers/proxies.hpp"

namespace nuvex::testing::launchers {
namespace {

using clients::CurlResult;
using http_server::Content;
using http_server::ScriptedServer;

// A failed run is recorded as a test failure and gives an empty CurlResult, so the caller goes on
// and its own checks fail too. The streamed error() is evaluated only when the check fails, so it
// is not called on a result that holds a value.
CurlResult curl(const std::vector<std::string>& args) {
  auto result = clients::run_curl(args);
  EXPECT_TRUE(result.has_value()) << result.error();
  return result.value_or(CurlResult{});
}

// A site folder holding "file.bin" (deterministic content of `size` bytes, seed 21).
struct Site {
  fixtures::TempDir dir;
  fixtures::ContentFile file;

  // EXPECT is used here because the ASSERT macros return without a value and so compile only in
  // void functions.
  static Site make(std::uint64_t size) {
    auto dir = fixtures::TempDir::create("site");
    EXPECT_TRUE(dir.has_value());
    auto file = fixtures::write_content_file(*dir / "file.bin", size, 21);
    EXPECT_TRUE(file.has_value());
    return Site{std::move(*dir), *file};
  }
};

// Waits (bounded) until `predicate` holds, looking every few milliseconds.
template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::seconds bound = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The predicate runs before the clock is looked at, so it is tried at least once even with a
  // bound of zero. A slow predicate is not interrupted; the deadline counts only between calls.
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Processes of group `pgid` that are not zombies (a killed orphan stays a zombie until its new
// parent reaps it, which a container's first process may never do).
int live_group_members(pid_t pgid) {
  int live = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // Entries that are not processes have no such file, and a process can vanish between the
    // listing and the read. Both are skipped.
    auto stat = fixtures::read_text_file(entry.path() / "stat");
    if (!stat) continue;
    // The command name stands in parentheses and may itself hold spaces or parentheses, so only
    // the last one ends it. From "42 (a) b) S 1 42" the text after close + 2 is "S 1 42": state S,
    // parent 1, group 42.
    const auto close = stat->rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat->substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    fields >> state >> parent >> group;
    if (group == pgid && state != 'Z') ++live;
  }
  return live;
}

TEST(Launch, MissingBinaryIsReportedAsSuch) {
  auto launched = launch("vandu-no-such-server", 1, [](auto&, auto&, auto&) {
    return std::expected<std::vector<std::string>, std::string>(std::vector<std::string>{});
  });
  ASSERT_FALSE(launched.has_value());
  EXPECT_EQ(launched.error().kind, LaunchError::Kind::missing_binary);
  EXPECT_NE(launched.error().message.find("vandu-no-such-server"), std::string::npos);
}

TEST(Launch, ChildProcessIsStoppedWithItsGroup) {
  auto sh = find_binary("sh");
  ASSERT_TRUE(sh.has_value());
  // The background sleep is a second process in the shell's group. Signalling only the direct
  // child would leave it running, which the last check of this test would notice.
  auto child = ChildProcess::spawn({{sh->string(), "-c", "sleep 600 & sleep 600"}, "/dev/null", "/dev/null", {}});
  ASSERT_TRUE(child.has_value()) << child.error();
  EXPECT_TRUE(child->running());
  // The pid serves as the group id, which holds as long as the child leads a group of its own.
  const pid_t group = child->pid();
  // The shell convention for death by a signal: 128 + 15 = 143 for SIGTERM.
  EXPECT_EQ(child->stop(), 128 + SIGTERM);
  EXPECT_FALSE(child->running());
  EXPECT_TRUE(eventually([&] { return live_group_members(group) == 0; })) << "no process of the group is left";
}

TEST(Nginx, RangeMatchesTheScriptedServer) {
  const Site site = Site::make(100'000);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = site.dir.path()}));
  auto scripted = ScriptedServer::start();
  ASSERT_TRUE(scripted.has_value());
  (*scripted)->serve("/file.bin", Content::of(site.file.all_bytes()));

  // Both servers get the same request and must meet the same expectations, which keeps the
  // scripted one true to nginx. Range ends are inclusive, so 1000-1999 is 1000 bytes starting at
  // offset 1000.
  for (const auto& url : {nginx.url("/file.bin"), (*scripted)->url("/file.bin")}) {
    const auto result = curl({"-r", "1000-1999", url});
    EXPECT_EQ(result.http_code, 206) << url;
    EXPECT_EQ(http_server::find_header(result.last_headers(), "Content-Range"), "bytes 1000-1999/100000") << url;
    EXPECT_EQ(result.body, site.file.bytes(1000, 1000)) << url;
  }
  EXPECT_EQ((*scripted)->requests().at(0).range, (http_server::ByteRange{1000, 1999}));
}

TEST(Nginx, MaxRangesZeroAnswersTheWholeFile) {
  const Site site = Site::make(5'000);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = site.dir.path()}));
  // A server with ranges turned off ignores the Range header instead of refusing it: status 200
  // and all 5,000 bytes, not 206 and ten.
  const auto result = curl({"-r", "0-9", nginx.url("/noranges/file.bin")});
  EXPECT_EQ(result.http_code, 200);
  EXPECT_EQ(result.body.size(), 5'000u);
}

TEST(Nginx, LimitRateSlowsTheTransfer) {
  // The body is larger than one second's allowance of 20,000 bytes, so the limit has to hold it
  // back. A smaller one could leave in a single burst and measure as fast.
  const Site site = Site::make(30'000);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = site.dir.path(), .limit_rate = 20'000}));
  const auto result = curl({nginx.url("/slow/file.bin")});
  EXPECT_EQ(result.http_code, 200);
  EXPECT_EQ(result.body, site.file.all_bytes());
  // A limit can only slow a transfer down, so an upper bound on the speed is safe.
  EXPECT_LT(result.speed, 40'000.0);
}

TEST(Nginx, LimitConnRefusesASecondConnection) {
  const Site site = Site::make(400'000);
  // At 10,000 bytes per second the 400,000 bytes take about 40 seconds, so the first transfer is
  // still open when the second request arrives.
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = site.dir.path(), .limit_rate = 10'000}));
  auto dir = fixtures::TempDir::create("slow-curl");
  ASSERT_TRUE(dir.has_value());
  const auto partial = *dir / "body";
  auto first = ChildProcess::spawn({{find_binary("curl")->string(), "-sS", "--max-time", "60", "-o", partial.string(),
                                     nginx.url("/one/file.bin")},
                                    "/dev/null", "/dev/null", {}});
  ASSERT_TRUE(first.has_value());
  // Body bytes on disk prove that the first request is being served and holds the only slot;
  // without the wait the second could win it. On an error file_size returns the largest value,
  // which is above zero, hence the check of ec after it.
  ASSERT_TRUE(eventually([&] {
    std::error_code ec;
    return std::filesystem::file_size(partial, ec) > 0 && !ec;
  })) << "the first transfer never started";
  EXPECT_EQ(curl({nginx.url("/one/file.bin")}).http_code, 503);
  first->stop();
}

TEST(Nginx, HttpsAndHttp2WithTheTestCa) {
  const Site site = Site::make(10'000);
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = site.dir.path(), .tls = true}));
  // With --cacert curl verifies the server against the test CA, so exit code 0 also shows that the
  // certificate chain and the host name were accepted.
  const auto result = curl({"--http2", "--cacert", nginx.ca_file(), "-r", "10-19", nginx.https_url("/file.bin")});
  EXPECT_EQ(result.exit_code, 0) << result.error;
  EXPECT_EQ(result.http_version, "2");
  EXPECT_EQ(result.http_code, 206);
  EXPECT_EQ(result.body, site.file.bytes(10, 10));
}

TEST(ApacheDigest, DigestLoginIsRequired) {
  const Site site = Site::make(2'000);
  NUVEX_LAUNCH_OR_SKIP(apache, ApacheDigest::start({.root = site.dir.path(), .user = "ann", .password = "pw1"}));
  const auto refused = curl({apache.url("/file.bin")});
  EXPECT_EQ(refused.http_code, 401);
  // The empty fallback turns a missing header into a failed prefix check.
  const auto challenge = http_server::find_header(refused.last_headers(), "WWW-Authenticate").value_or("");
  EXPECT_TRUE(challenge.starts_with("Digest ")) << challenge;
  EXPECT_EQ(curl({"--digest", "-u", "ann:wrong", apache.url("/file.bin")}).http_code, 401);
  const auto served = curl({"--digest", "-u", "ann:pw1", "-r", "0-99", apache.url("/file.bin")});
  EXPECT_EQ(served.http_code, 206) << served.error;
  EXPECT_EQ(served.body, site.file.bytes(0, 100));
}

// GoogleTest builds a new fixture object for each test, so the request counts start at zero. A
// failed ASSERT in SetUp keeps the test body from running, so the bodies can use origin_ without a
// null check.
class Proxies : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = ScriptedServer::start();
    ASSERT_TRUE(started.has_value()) << started.error();
    origin_ = std::move(*started);
    origin_->serve("/f", Content::of("through the proxy"));
  }
  std::unique_ptr<ScriptedServer> origin_;
};

TEST_F(Proxies, TinyproxyWithBasicLogin) {
  NUVEX_LAUNCH_OR_SKIP(proxy, Tinyproxy::start({.user = "pu", .password = "pp"}));
  const auto refused = curl({"-x", proxy.proxy_url(), origin_->url("/f")});
  EXPECT_EQ(refused.http_code, 407);
  // Zero requests at the origin shows that the proxy itself refused and forwarded nothing.
  EXPECT_EQ(origin_->request_count(), 0u);
  const auto served = curl({"-x", proxy.proxy_url(), "--proxy-user", "pu:pp", origin_->url("/f")});
  EXPECT_EQ(served.http_code, 200) << served.error;
  EXPECT_EQ(served.body, "through the proxy");
  // This must be an ASSERT, because the next lines index the first request.
  ASSERT_EQ(origin_->request_count(), 1u);
  EXPECT_FALSE(origin_->requests()[0].header("Proxy-Authorization").has_value()) << "the proxy keeps the login";
  EXPECT_TRUE(origin_->requests()[0].header("Via").has_value());
}

TEST_F(Proxies, MicrosocksWithUserAndPassword) {
  NUVEX_LAUNCH_OR_SKIP(proxy, Microsocks::start({.user = "su", .password = "sp"}));
  const auto refused = curl({"-x", proxy.proxy_url(), "--proxy-user", "su:bad", origin_->url("/f")});
  // A SOCKS login fails before any HTTP is spoken, so there is no status code to compare and
  // curl's exit code is checked instead.
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_EQ(origin_->request_count(), 0u);
  const auto served = curl({"-x", proxy.proxy_url(), "--proxy-user", "su:sp", origin_->url("/f")});
  EXPECT_EQ(served.exit_code, 0) << served.error;
  EXPECT_EQ(served.body, "through the proxy");
  EXPECT_EQ(origin_->request_count(), 1u);
}

}  // namespace
}  // namespace nuvex::testing::launchers
