/*
 * Runs the real curl program against the scripted server over loopback, so each fault is judged by
 * what a client sees: exit code, status, fields and bytes. A case usually registers content with
 * serve, queues replies with script, runs curl and then compares the server's request log. Where a
 * reply is held back, curl runs in the background so that the test can release it. Further cases
 * cover connection limits, several servers at once and https.
 */
#include "testing/http_server/scripted_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "testing/clients/curl_cli.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/launchers/child_process.hpp"

namespace nuvex::testing::http_server {
namespace {

using clients::CurlResult;
using clients::run_curl;

// 4000 bytes, the total that the range rows expect after the slash. It sits at namespace scope, so
// the check lambdas need no capture and convert to plain function pointers.
const std::string kContent = fixtures::content_bytes(7, 0, 4000);

// Fails the test only when there is no result at all. A nonzero curl exit is a result like any
// other, and the caller compares it.
CurlResult curl(const std::vector<std::string>& args) {
  auto result = run_curl(args);
  EXPECT_TRUE(result.has_value()) << result.error();
  return result.value_or(CurlResult{});
}

// curl running in the background, its body going to a file.
struct BackgroundCurl {
  // Declared before the child, so the child's destructor runs first and the folder is still there
  // while it does.
  fixtures::TempDir dir;
  launchers::ChildProcess child;

  // Returns as soon as curl is spawned, without waiting for the request to reach the server.
  // Callers wait on the server's side before they act on it.
  static BackgroundCurl start(const std::vector<std::string>& args) {
    auto dir = fixtures::TempDir::create("bgcurl");
    EXPECT_TRUE(dir.has_value());
    // The time limit ends curl by itself if a held reply is never released, so a failed test does
    // not leave it waiting for good.
    std::vector<std::string> argv{launchers::find_binary("curl").value_or("curl").string(), "-sS", "--max-time", "60",
                                  "-o", (*dir / "body").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto child = launchers::ChildProcess::spawn({argv, *dir / "out", *dir / "err", {}});
    EXPECT_TRUE(child.has_value());
    return BackgroundCurl{std::move(*dir), std::move(*child)};
  }
  // A missing file also reads as empty text, so call this after the child has ended and its exit
  // code has been checked.
  std::string body() const { return fixtures::read_text_file(dir / "body").value_or(""); }
};

// One fault: the reply to script, the extra curl arguments, and what curl should report.
struct FaultCase {
  const char* name;
  Reply reply;
  std::vector<std::string> args;
  // More than one code is allowed where timing decides how curl notices a reset.
  std::set<int> curl_exit;
  // 0 when the connection ends before a status line arrives; the server's log then holds 0 as
  // well.
  int http_code;
  void (*check)(const CurlResult& result);
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class ScriptedFault : public ScriptedServerTest, public ::testing::WithParamInterface<FaultCase> {};

// Each row gets a server of its own through the fixture, so the single request in the log is the
// row's own and shows that curl did not retry.
TEST_P(ScriptedFault, IsSeenByCurl) {
  const FaultCase& c = GetParam();
  server().serve("/file", Content::of(kContent).with_etag("e1"));
  server().script("/file", {c.reply});
  auto args = c.args;
  args.push_back(server().url("/file"));
  const CurlResult result = curl(args);
  EXPECT_TRUE(c.curl_exit.contains(result.exit_code)) << "curl exit " << result.exit_code << ": " << result.error;
  EXPECT_EQ(result.http_code, c.http_code);
  c.check(result);
  // Fatal, because the next line indexes the log.
  ASSERT_EQ(server().request_count(), 1u);
  EXPECT_EQ(server().requests()[0].status, c.http_code);
}

// The curl exit codes used here are 0 for success, 18 for a body shorter than announced, 52 for an
// empty reply and 56 for a failure while receiving. A wrong status or range does not make curl
// fail by itself, so those rows expect 0 and leave the rest to the check.
const FaultCase kFaults[] = {
    {"StatusWithRetryAfter", Reply::with_status(503).retry_after(7), {}, {0}, 503,
     [](const CurlResult& r) { EXPECT_EQ(find_header(r.last_headers(), "Retry-After"), "7"); }},
    {"WholeBodyInsteadOfPartial", Reply().ignore_range(), {"-r", "10-19"}, {0}, 200,
     [](const CurlResult& r) { EXPECT_EQ(r.body, kContent); }},
    {"WrongContentRangeStart", Reply().content_range_start(30), {"-r", "10-19"}, {0}, 206,
     [](const CurlResult& r) {
       // The scripted start moves the field and the bytes together: ten bytes are asked for from
       // 10, and ten arrive from 30.
       EXPECT_EQ(find_header(r.last_headers(), "Content-Range"), "bytes 30-39/4000");
       EXPECT_EQ(r.body, kContent.substr(30, 10));
     }},
    {"WrongContentRangeTotal", Reply().content_range_total(9999), {"-r", "10-19"}, {0}, 206,
     [](const CurlResult& r) {
       // Only the total is false; the bytes are those asked for.
       EXPECT_EQ(find_header(r.last_headers(), "Content-Range"), "bytes 10-19/9999");
       EXPECT_EQ(r.body, kContent.substr(10, 10));
     }},
    {"CutAfterBytes", Reply().cut_after(100), {}, {18}, 200,
     [](const CurlResult& r) { EXPECT_EQ(r.body, kContent.substr(0, 100)); }},
    {"ResetBeforeAnswer", Reply::reset_connection(), {}, {52, 56}, 0,
     [](const CurlResult& r) { EXPECT_TRUE(r.body.empty()); }},
    {"ResetAfterBytes", Reply().reset_after(100), {}, {18, 56}, 200,
     [](const CurlResult& r) { EXPECT_LE(r.body.size(), 100u); }},
    // Pacing can only make a transfer slower, so an upper bound on the speed is safe to assert.
    {"Trickle", Reply().trickle(8000), {}, {0}, 200,
     [](const CurlResult& r) {
       EXPECT_EQ(r.body, kContent);
       // The bound is twice the scripted pace of 8000, which leaves room for the way curl measures
       // a short transfer.
       EXPECT_LT(r.speed, 16000.0);
     }},
    {"Gzip", Reply().gzip(), {"--compressed"}, {0}, 200,
     [](const CurlResult& r) {
       // The header shows what was sent, while the body has already been decompressed by curl
       // because of --compressed.
       EXPECT_EQ(find_header(r.last_headers(), "Content-Encoding"), "gzip");
       EXPECT_EQ(r.body, kContent);
     }},
    {"HtmlInsteadOfFile", Reply::html_page("<html><body>login</body></html>"), {}, {0}, 200,
     [](const CurlResult& r) {
       EXPECT_EQ(find_header(r.last_headers(), "Content-Type"), "text/html; charset=utf-8");
       EXPECT_EQ(r.body, "<html><body>login</body></html>");
     }},
    {"ChallengeList", Reply::challenge({"Negotiate", "Digest realm=\"r\", nonce=\"n\"", "Basic realm=\"r\""}), {}, {0},
     401,
     [](const CurlResult& r) {
       EXPECT_EQ(find_headers(r.last_headers(), "WWW-Authenticate"),
                 (std::vector<std::string>{"Negotiate", "Digest realm=\"r\", nonce=\"n\"", "Basic realm=\"r\""}));
     }},
    {"ChallengeMetWithBasic", Reply::challenge({"Basic realm=\"r\""}).unless_authorized("Basic dXNlcjpwdw=="),
     {"--basic", "-u", "user:pw"}, {0}, 200, [](const CurlResult& r) { EXPECT_EQ(r.body, kContent); }},
    {"Chunked", Reply().chunked(300), {}, {0}, 200,
     [](const CurlResult& r) {
       // Chunked framing marks the end of the body itself, so no length may be announced beside
       // it.
       EXPECT_EQ(find_header(r.last_headers(), "Transfer-Encoding"), "chunked");
       EXPECT_FALSE(find_header(r.last_headers(), "Content-Length").has_value());
       EXPECT_EQ(r.body, kContent);
     }},
    {"ChunkedCut", Reply().chunked(300).cut_after(1000), {}, {18}, 200,
     [](const CurlResult& r) { EXPECT_LT(r.body.size(), 1000u); }},
    {"ExtraFieldAndMissingLength", Reply().header("X-Mirror", "b").without_header("Content-Length"), {}, {0}, 200,
     [](const CurlResult& r) {
       EXPECT_EQ(find_header(r.last_headers(), "X-Mirror"), "b");
       // Here neither a length nor chunks mark the end. curl takes the closed connection as the
       // end of the body and still exits with 0.
       EXPECT_FALSE(find_header(r.last_headers(), "Content-Length").has_value());
       EXPECT_EQ(r.body, kContent);
     }},
};

INSTANTIATE_TEST_SUITE_P(Curl, ScriptedFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A scenario table given to the fixture, played before the test body.
class ScenarioTable : public ScriptedServerTest {
 protected:
  // /f has two queued replies, after which its content is served normally. /g has an empty queue,
  // so its third element, the 410, answers.
  Scenario scenario() override {
    return {{"/f", {Reply::with_status(503).retry_after(1), Reply().cut_after(1000)}},
            {"/g", {}, Reply::with_status(410)}};
  }
};

// Requests count from 0: a 503, a cut at 1000 bytes, a resumed range, the 429 set by index, a
// whole body, and last the 410 for /g.
TEST_F(ScenarioTable, SuccessiveRequestsGetSuccessiveReplies) {
  server().serve("/f", Content::of(kContent));
  server().script_request(3, Reply::with_status(429));
  EXPECT_EQ(curl({server().url("/f")}).http_code, 503);
  const auto cut = curl({server().url("/f")});
  EXPECT_EQ(cut.exit_code, 18);
  EXPECT_EQ(cut.body.size(), 1000u);
  // The queue of /f is used up by now, so this gets an ordinary range answer with the remaining
  // 3000 bytes.
  const auto resumed = curl({"-r", "1000-", server().url("/f")});
  EXPECT_EQ(resumed.http_code, 206);
  EXPECT_EQ(resumed.body, kContent.substr(1000));
  EXPECT_EQ(curl({server().url("/f")}).http_code, 429) << "request 3 is scripted by index";
  EXPECT_EQ(curl({server().url("/f")}).body, kContent) << "the script is used up";
  EXPECT_EQ(curl({server().url("/g")}).http_code, 410);

  const auto log = server().requests_for("/f");
  // Five, since requests_for leaves out the one to /g.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[2].range, (ByteRange{1000, std::nullopt}));
  EXPECT_EQ(log[2].path_index, 2u);
  EXPECT_EQ(log[3].index, 3u);
}

// The log must keep what the client sent, whatever the answer was: the uploads go to a path with
// nothing served and get 404, yet their bodies are recorded.
TEST_F(ScriptedServerTest, RequestLogShowsMethodHeadersRangeAndBody) {
  server().serve("/f", Content::of(kContent));
  curl({"-r", "5-9", "-H", "X-Test: yes", server().url("/f?a=1")});
  curl({"-I", server().url("/f")});
  curl({"--data-binary", "payload", server().url("/upload")});
  const std::string large(5000, 'x');  // curl asks "Expect: 100-continue" for this size
  // The field is set by hand so that the exchange does not depend on the size at which curl would
  // ask for it. curl holds the body back until the server agrees or a short wait has passed.
  curl({"-H", "Expect: 100-continue", "--data-binary", large, server().url("/upload")});
  const auto log = server().requests();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target, "/f?a=1");
  EXPECT_EQ(log[0].path, "/f");
  EXPECT_EQ(log[0].range_header, "bytes=5-9");
  EXPECT_EQ(log[0].range, (ByteRange{5, 9}));
  // Sent as X-Test and asked for in lower case: the lookup ignores case.
  EXPECT_EQ(log[0].header("x-test"), "yes");
  EXPECT_EQ(log[0].status, 206);
  EXPECT_EQ(log[1].method, "HEAD");
  EXPECT_FALSE(log[1].range.has_value());
  EXPECT_EQ(log[2].method, "POST");
  EXPECT_EQ(log[2].body, "payload");
  EXPECT_EQ(log[2].status, 404);
  EXPECT_EQ(log[3].body, large);
}

TEST_F(ScriptedServerTest, WaitForWatchesTheLog) {
  server().serve("/f", Content::of(kContent).with_etag("v1"));
  auto background = BackgroundCurl::start({"-H", "If-None-Match: \"v1\"", server().url("/f")});
  // The predicate checks the status as well as the entry, because an entry whose reply has not
  // been sent can still have status 0.
  EXPECT_TRUE(server().wait_for([](const auto& log) { return !log.empty() && log.back().status == 304; }));
  EXPECT_EQ(background.child.wait(std::chrono::seconds(30)), 0);
  EXPECT_TRUE(background.body().empty());
}

TEST_F(ScriptedServerTest, KeepAliveServesSeveralRequestsOnOneConnection) {
  server().serve("/a", Content::of("A"));
  server().serve("/b", Content::of("B"));
  // Both addresses go to one curl process, which reuses its connection. Two calls of curl() would
  // open two.
  const auto result = curl({server().url("/a"), server().url("/b")});
  EXPECT_EQ(result.exit_code, 0);
  const auto log = server().requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].connection, log[1].connection);
}

TEST_F(ScriptedServerTest, RedirectChainIsFollowed) {
  server().serve("/file", Content::of(kContent));
  server().redirect_chain({"/a", "/b", "/c"}, "/file", 301);
  const auto result = curl({"-L", server().url("/a")});
  EXPECT_EQ(result.http_code, 200);
  // Three hops, /a to /b to /c to /file, which makes four requests in the log.
  EXPECT_EQ(result.redirects, 3);
  EXPECT_EQ(result.body, kContent);
  std::vector<std::string> paths;
  for (const auto& request : server().requests()) paths.push_back(request.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/b", "/c", "/file"}));
  EXPECT_EQ(server().requests()[0].status, 301);
}

TEST_F(ScriptedServerTest, StallHoldsTheConnectionUntilReleased) {
  server().serve("/f", Content::of(kContent));
  server().script("/f", {Reply().stall_after(500)});
  auto background = BackgroundCurl::start({server().url("/f")});
  // Wait until the reply has really stalled. Releasing earlier could find nothing to release and
  // leave curl hanging.
  ASSERT_TRUE(server().wait_for_stalls(1));
  EXPECT_TRUE(background.child.running());
  server().release_stalls();
  // Releasing a stall ends the connection without sending the rest, so curl has 500 of the 4000
  // bytes announced and reports 18.
  EXPECT_EQ(background.child.wait(std::chrono::seconds(30)), 18);
  EXPECT_EQ(background.body(), kContent.substr(0, 500));
  EXPECT_EQ(server().stalled_replies(), 0u);
}

// Nothing is sent at all, not even a status line, so the log entry keeps status 0 after the
// release.
TEST_F(ScriptedServerTest, NoAnswerIsSilenceUntilReleased) {
  server().script("/f", {Reply::no_answer()});
  auto background = BackgroundCurl::start({server().url("/f")});
  ASSERT_TRUE(server().wait_for_stalls(1));
  EXPECT_TRUE(background.child.running());
  server().release_stalls();
  EXPECT_EQ(background.child.wait(std::chrono::seconds(30)), 52) << "empty reply";
  EXPECT_EQ(server().requests().at(0).status, 0);
}

TEST_F(ScriptedServerTest, AGateHoldsTheRestOfTheBodyUntilOpened) {
  server().serve("/f", Content::of(kContent));
  server().script("/f", {Reply().gate_after(500, 1)});
  auto background = BackgroundCurl::start({server().url("/f")});
  ASSERT_TRUE(server().wait_for_requests(1));
  // Gates are told apart by number, so opening 2 must leave the reply waiting on 1.
  server().open_gate(2);
  EXPECT_TRUE(background.child.running()) << "another gate opened";
  server().open_gate(1);
  // Unlike a released stall, an opened gate lets the rest of the body through, so curl succeeds
  // with all 4000 bytes.
  EXPECT_EQ(background.child.wait(std::chrono::seconds(30)), 0);
  EXPECT_EQ(background.body(), kContent);
}

TEST_F(ScriptedServerTest, StoppingTheServerEndsAStall) {
  server().serve("/f", Content::of(kContent));
  server().script("/f", {Reply().stall_after(10)});
  auto background = BackgroundCurl::start({server().url("/f")});
  ASSERT_TRUE(server().wait_for_stalls(1));
  // No release is called here: stopping the server must by itself wake the stalled reply, or curl
  // would run on to its own time limit.
  server().stop();
  EXPECT_EQ(background.child.wait(std::chrono::seconds(30)), 18);
}

TEST_F(ScriptedServerTest, ConnectionsOverTheLimitGet503) {
  server().serve("/f", Content::of(kContent));
  server().set_connection_limit(1);
  // One idle connection takes the only place.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // A plain socket that connects to the loopback address and sends nothing, so it holds a place
  // without ever becoming a request.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(server().port());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // connect can return before the server has accepted the connection. Without this wait curl might
  // be counted first and take the free place.
  ASSERT_TRUE(server().wait_for_open_connections(1));
  const auto refused = curl({server().url("/f")});
  EXPECT_EQ(refused.http_code, 503);
  EXPECT_EQ(find_header(refused.last_headers(), "Retry-After"), "1");
  // The refused request is logged and marked, while the idle connection adds no entry.
  ASSERT_EQ(server().request_count(), 1u);
  EXPECT_TRUE(server().requests()[0].over_connection_limit);
  ::close(fd);
  // 0 lifts the limit, so the next request does not depend on how soon the server notices the
  // closed socket.
  server().set_connection_limit(0);
  EXPECT_EQ(curl({server().url("/f")}).http_code, 200);
}

TEST(Mirrors, EachServerLogsOnlyItsOwnRequests) {
  auto a = ScriptedServer::start();
  auto b = ScriptedServer::start();
  ASSERT_TRUE(a && b);
  for (auto* server : {a->get(), b->get()}) server->serve("/f", Content::of(kContent).with_etag("same"));
  (*b)->script("/f", {Reply::redirect_to((*a)->url("/f"))});
  EXPECT_NE((*a)->port(), (*b)->port());
  EXPECT_EQ(curl({"-r", "0-99", (*a)->url("/f")}).body, kContent.substr(0, 100));
  // The first server is asked twice, once directly and once through this redirect. curl repeats
  // the Range field after the redirect, so both logs see bytes 100-199.
  const auto redirected = curl({"-L", "-r", "100-199", (*b)->url("/f")});
  EXPECT_EQ(redirected.body, kContent.substr(100, 100));
  EXPECT_EQ((*a)->request_count(), 2u);
  ASSERT_EQ((*b)->request_count(), 1u);
  EXPECT_EQ((*b)->requests()[0].range, (ByteRange{100, 199}));
}

TEST(Fixtures, ServedFixtureArrivesWithItsDigest) {
  auto file = fixtures::content_file(300'000, 11);
  ASSERT_TRUE(file.has_value()) << file.error();
  auto server = ScriptedServer::start();
  ASSERT_TRUE(server.has_value());
  (*server)->serve("/big", Content::of(file->all_bytes()));
  const auto result = curl({(*server)->url("/big")});
  // Compares digests, so a failure does not print 300,000 bytes.
  EXPECT_EQ(fixtures::sha256_hex(result.body), file->sha256);
}

class Https : public ScriptedHttpsServerTest {};

TEST_F(Https, TrustedWithTheTestCaOnly) {
  server().serve("/f", Content::of(kContent));
  EXPECT_TRUE(server().url("/f").starts_with("https://127.0.0.1:"));
  const auto trusted = curl({"--cacert", ca_file(), "-r", "0-9", server().url("/f")});
  EXPECT_EQ(trusted.exit_code, 0) << trusted.error;
  EXPECT_EQ(trusted.http_code, 206);
  EXPECT_EQ(trusted.body, kContent.substr(0, 10));
  // The test certificate must be valid for the name localhost as well as for the address.
  const auto by_name = curl({"--cacert", ca_file(), "https://localhost:" + std::to_string(server().port()) + "/f"});
  EXPECT_EQ(by_name.http_code, 200) << by_name.error;
  // 60 is curl's code for a certificate it cannot verify. It gives up during the handshake and
  // sends no request, so the log below holds two entries for three calls.
  EXPECT_EQ(curl({server().url("/f")}).exit_code, 60) << "the system store does not know the test CA";
  const auto log = server().requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].tls);
}

TEST_F(Https, FaultsWorkOverTls) {
  server().serve("/f", Content::of(kContent));
  server().script("/f", {Reply().cut_after(50)});
  const auto result = curl({"--cacert", ca_file(), server().url("/f")});
  // The same code as over plain HTTP: curl reports the short body and not a TLS error.
  EXPECT_EQ(result.exit_code, 18) << result.error;
  EXPECT_EQ(result.body, kContent.substr(0, 50));
}

}  // namespace
}  // namespace nuvex::testing::http_server
