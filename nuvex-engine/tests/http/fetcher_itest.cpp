#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/launchers/ports.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;
using records::EngineErrorKind;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServer;
using testing::http_server::ScriptedServerTest;

std::string bytes_of(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

class FetcherTest : public ScriptedServerTest {
 protected:
  HttpFetcher fetcher_for(records::DownloadRequest request, const HttpDefaults& defaults = test::loopback_defaults()) {
    return HttpFetcher(test::context_for(request, defaults), 0);
  }
};

TEST_F(FetcherTest, TheServerSeesExactlyTheConfiguredHeaders) {
  server().serve("/f", Content::of("hello"));
  auto request = test::request_for(server().url("/f"));
  request.headers = {{"X-One", "1"}, {"x-two", " two "}, {"X-One", "again"}, {"Range", "bytes=9-"}};
  request.cookies = "sid=abc";
  request.referer = "https://page.example/";
  HttpFetcher fetcher = fetcher_for(request);
  auto response = fetcher.send(RequestRange{0, 5}, request.url, std::string("\"v1\""));
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  ASSERT_EQ(server().request_count(), 1u);
  const auto logged = server().requests()[0];
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& [name, value] : logged.headers) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    seen.emplace_back(lower, value);
  }
  const std::vector<std::pair<std::string, std::string>> want = {
      {"host", "127.0.0.1:" + std::to_string(server().port())},
      {"user-agent", "Vandu-test/1"},
      {"x-one", "1"},
      {"x-two", "two"},
      {"x-one", "again"},
      {"cookie", "sid=abc"},
      {"referer", "https://page.example/"},
      {"accept-encoding", "identity"},
      {"accept", "*/*"},
      {"range", "bytes=0-4"},
      {"if-range", "\"v1\""}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(logged.method, "GET");
  EXPECT_EQ(logged.version, "HTTP/1.1");
}

TEST_F(FetcherTest, PostSendsItsBodyWithoutAddedHeaders) {
  server().serve("/p", Content::of("ok"));
  auto request = test::request_for(server().url("/p"));
  request.method = records::HttpMethod::Post;
  request.body = "a=1&b=2";
  HttpFetcher fetcher = fetcher_for(request);
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value());
  const auto logged = server().requests()[0];
  EXPECT_EQ(logged.method, "POST");
  EXPECT_EQ(logged.body, "a=1&b=2");
  EXPECT_FALSE(logged.header("content-type").has_value());
  EXPECT_FALSE(logged.header("expect").has_value());
  EXPECT_FALSE(logged.range_header.has_value());
}

TEST_F(FetcherTest, HeadArrivesBeforeTheBodyIsRead) {
  const std::string body = bytes_of(3 * 1024 * 1024 + 17);
  server().serve("/big", Content::of(body));
  server().script("/big", {Reply().stall_after(0)}, Reply());
  auto request = test::request_for(server().url("/big"));
  HttpFetcher fetcher = fetcher_for(request);
  {
    // The server holds the body back: the head alone is enough for the send.
    auto stalled = fetcher.send(std::nullopt, request.url, std::nullopt);
    ASSERT_TRUE(stalled.has_value());
    EXPECT_EQ(stalled->status(), 200);
    EXPECT_EQ(stalled->content_length(), body.size());
    EXPECT_EQ(stalled->url(), request.url);
  }
  server().release_stalls();
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value());
  auto read = test::read_body(*response);
  ASSERT_TRUE(read.has_value()) << records::debug_text(read.error().error);
  EXPECT_EQ(read->size(), body.size());
  EXPECT_TRUE(*read == body);
}

TEST_F(FetcherTest, ReusesItsConnectionForTheNextRequest) {
  server().serve("/f", Content::of(bytes_of(100000)));
  auto request = test::request_for(server().url("/f"));
  HttpFetcher fetcher = fetcher_for(request);
  for (int i = 0; i < 3; ++i) {
    auto response = fetcher.send(RequestRange{0, 1000}, request.url, std::nullopt);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status(), 206);
    ASSERT_TRUE(test::read_body(*response).has_value());
  }
  const auto log = server().requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].connection, log[0].connection);
  EXPECT_EQ(log[2].connection, log[0].connection);
}

TEST_F(FetcherTest, TenRedirectsAreFollowedAndElevenFail) {
  server().serve("/end", Content::of("end"));
  std::vector<std::string> ten;
  std::vector<std::string> eleven;
  for (int i = 0; i < 10; ++i) ten.push_back("/a" + std::to_string(i));
  for (int i = 0; i < 11; ++i) eleven.push_back("/b" + std::to_string(i));
  server().redirect_chain(ten, "/end");
  server().redirect_chain(eleven, "/end");
  auto request = test::request_for(server().url("/a0"));
  HttpFetcher fetcher = fetcher_for(request);

  auto followed = fetcher.send(std::nullopt, server().url("/a0"), std::nullopt);
  ASSERT_TRUE(followed.has_value()) << records::debug_text(followed.error().error);
  EXPECT_EQ(followed->status(), 200);
  EXPECT_EQ(followed->url(), server().url("/end"));
  EXPECT_EQ(test::read_body(*followed).value(), "end");

  auto refused = fetcher.send(std::nullopt, server().url("/b0"), std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().retry_class, RetryClass::Permanent);
  ASSERT_TRUE(refused.error().error.is(EngineErrorKind::Network));
  EXPECT_TRUE(refused.error().error.get<records::engine_error::Network>()->message.starts_with("too many redirects: "));
}

TEST_F(FetcherTest, ARedirectToAnotherProtocolIsRefused) {
  server().script("/r", {Reply::redirect_to("ftp://127.0.0.1:1/file")});
  HttpFetcher fetcher = fetcher_for(test::request_for(server().url("/r")));
  auto response = fetcher.send(std::nullopt, server().url("/r"), std::nullopt);
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().retry_class, RetryClass::Permanent);
  EXPECT_TRUE(response.error().error.is(EngineErrorKind::InvalidUrl)) << records::debug_text(response.error().error);
}

TEST_F(FetcherTest, AStalledBodyTimesOutWithClassZero) {
  server().serve("/s", Content::of(bytes_of(64 * 1024)));
  server().script("/s", {Reply().stall_after(1024)});
  HttpDefaults defaults = test::loopback_defaults();
  defaults.read_timeout = std::chrono::milliseconds(300);
  HttpFetcher fetcher = fetcher_for(test::request_for(server().url("/s")), defaults);
  auto response = fetcher.send(std::nullopt, server().url("/s"), std::nullopt);
  ASSERT_TRUE(response.has_value());
  std::size_t got = 0;
  std::optional<FetchError> failure;
  while (true) {
    auto piece = next_body_chunk(*response);
    if (!piece) {
      failure = piece.error();
      break;
    }
    if (!*piece) break;
    got += (*piece)->size();
  }
  EXPECT_EQ(got, 1024u);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->error, EngineError::timeout());
  EXPECT_EQ(failure->retry_class, RetryClass::MayMend);
}

TEST_F(FetcherTest, AStopDuringAStallEndsTheReadPromptly) {
  server().serve("/s", Content::of(bytes_of(64 * 1024)));
  server().script("/s", {Reply().stall_after(1024)});
  HttpFetcher fetcher = fetcher_for(test::request_for(server().url("/s")));  // read time-out 60 s
  auto response = fetcher.send(std::nullopt, server().url("/s"), std::nullopt);
  ASSERT_TRUE(response.has_value());
  // Take the bytes before the stall, so the next read waits on the silent connection.
  std::size_t got = 0;
  while (got < 1024) {
    auto piece = next_body_chunk(*response);
    ASSERT_TRUE(piece.has_value() && piece->has_value());
    got += (*piece)->size();
  }
  ASSERT_TRUE(server().wait_for_stalls(1));
  std::stop_source stop;
  std::jthread stopper([&] { stop.request_stop(); });
  auto body = test::read_body(*response, stop.get_token());
  stopper.join();
  ASSERT_FALSE(body.has_value());
  // Paused, not the read time-out (60 s) nor the server's end: the stop ended the read.
  EXPECT_EQ(body.error().error, EngineError::paused());
}

TEST_F(FetcherTest, AStopBeforeTheHeadEndsTheSend) {
  server().script("/h", {Reply::reset_connection()});
  std::stop_source stop;
  stop.request_stop();
  HttpFetcher fetcher = fetcher_for(test::request_for(server().url("/h")));
  auto response = fetcher.send(std::nullopt, server().url("/h"), std::nullopt, stop.get_token());
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().error, EngineError::paused());
}

TEST(FetcherConnect, ARefusedPortIsAClassTwoNetworkError) {
  const auto port = testing::launchers::ClosedPort::hold();
  ASSERT_TRUE(port.has_value());
  const std::string url = "http://127.0.0.1:" + std::to_string(port->number()) + "/f";
  HttpFetcher fetcher(test::context_for(test::request_for(url)), 0);
  auto response = fetcher.send(std::nullopt, url, std::nullopt);
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().retry_class, RetryClass::Transport);
  EXPECT_TRUE(response.error().error.is(EngineErrorKind::Network)) << records::debug_text(response.error().error);
}

TEST_F(FetcherTest, CookiesStayOnThePrimaryOriginAndCredentialsReachMirrors) {
  auto mirror = ScriptedServer::start();
  ASSERT_TRUE(mirror.has_value());
  auto other = ScriptedServer::start();
  ASSERT_TRUE(other.has_value());
  for (ScriptedServer* s : {&server(), mirror->get(), other->get()}) s->serve("/f", Content::of("x"));
  auto request = test::request_for(server().url("/f"));
  request.mirrors = {(*mirror)->url("/f")};
  request.headers = {{"Authorization", "Bearer t"}};
  request.cookies = "sid=1";
  HttpFetcher fetcher = fetcher_for(request);
  for (const std::string& url : {server().url("/f"), (*mirror)->url("/f"), (*other)->url("/f")}) {
    ASSERT_TRUE(fetcher.send(std::nullopt, url, std::nullopt).has_value()) << url;
  }
  EXPECT_EQ(server().requests()[0].header("authorization"), "Bearer t");
  EXPECT_EQ(server().requests()[0].header("cookie"), "sid=1");
  EXPECT_EQ((*mirror)->requests()[0].header("authorization"), "Bearer t");
  EXPECT_FALSE((*mirror)->requests()[0].header("cookie").has_value());
  EXPECT_FALSE((*other)->requests()[0].header("authorization").has_value());
  EXPECT_FALSE((*other)->requests()[0].header("cookie").has_value());
}

TEST_F(FetcherTest, A401WithoutCredentialsCostsOneRequest) {
  server().script("/a", {Reply::challenge({"Basic realm=\"r\""})});
  HttpFetcher fetcher = fetcher_for(test::request_for(server().url("/a")));
  auto response = fetcher.send(std::nullopt, server().url("/a"), std::nullopt);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status(), 401);
  EXPECT_EQ(server().request_count(), 1u);
}


TEST_F(FetcherTest, OneClientServesSeveralThreadsAtOnce) {
  const std::string body = bytes_of(512 * 1024);
  server().serve("/f", Content::of(body));
  auto settings = test::context_for(test::request_for(server().url("/f")))->client_settings();
  settings.max_idle_per_host = 4;
  auto client = build_http_client(settings);
  ASSERT_TRUE(client.has_value());
  std::vector<std::string> bodies(4);
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      threads.emplace_back([&, i] {
        HttpRequest request;
        request.url = server().url("/f");
        auto response = client->send(request);
        if (!response) return;
        while (auto piece = response->next_chunk()) {
          if (!*piece) break;
          bodies[i] += **piece;
        }
      });
    }
  }
  for (const std::string& b : bodies) EXPECT_TRUE(b == body);
  EXPECT_EQ(server().request_count(), bodies.size());
}


TEST_F(FetcherTest, ARedirectToAnotherOriginCarriesNeitherCredentialsNorCookies) {
  auto elsewhere = ScriptedServer::start();
  ASSERT_TRUE(elsewhere.has_value());
  (*elsewhere)->serve("/f", Content::of("moved"));
  server().script("/f", {Reply::redirect_to((*elsewhere)->url("/f"))});
  auto request = test::request_for(server().url("/f"));
  request.headers = {{"Authorization", "Bearer t"}};
  request.cookies = "sid=1";
  HttpFetcher fetcher = fetcher_for(request);
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(test::read_body(*response).value(), "moved");
  EXPECT_EQ(server().requests()[0].header("authorization"), "Bearer t");
  ASSERT_EQ((*elsewhere)->request_count(), 1u);
  EXPECT_FALSE((*elsewhere)->requests()[0].header("authorization").has_value());
  EXPECT_FALSE((*elsewhere)->requests()[0].header("cookie").has_value());
}


TEST_F(FetcherTest, AServerThatNeverAnswersTimesOutWaitingForTheHead) {
  server().script("/n", {Reply::no_answer()});
  HttpDefaults defaults = test::loopback_defaults();
  defaults.read_timeout = std::chrono::milliseconds(300);
  HttpFetcher fetcher = fetcher_for(test::request_for(server().url("/n")), defaults);
  auto response = fetcher.send(std::nullopt, server().url("/n"), std::nullopt);
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error(), (FetchError{EngineError::timeout(), std::nullopt, RetryClass::MayMend}));
}

TEST_F(FetcherTest, ChunkedAndCutBodies) {
  const std::string body = bytes_of(200000);
  server().serve("/c", Content::of(body));
  server().script("/c", {Reply().chunked(777), Reply().cut_after(5000)});
  HttpFetcher fetcher = fetcher_for(test::request_for(server().url("/c")));
  auto chunked = fetcher.send(std::nullopt, server().url("/c"), std::nullopt);
  ASSERT_TRUE(chunked.has_value());
  EXPECT_EQ(chunked->content_length(), std::nullopt);
  EXPECT_TRUE(test::read_body(*chunked).value() == body);

  auto cut = fetcher.send(std::nullopt, server().url("/c"), std::nullopt);
  ASSERT_TRUE(cut.has_value());
  auto read = test::read_body(*cut);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().retry_class, RetryClass::MayMend);
  EXPECT_TRUE(read.error().error.is(EngineErrorKind::Network)) << records::debug_text(read.error().error);
}


// Pieces read into a sink and pieces taken as strings can be mixed on one response: the bytes
// arrive whole and in order (a piece held back at a sink call's room included), no sink call
// takes more than its room and one piece, and a cut body still fails after what came before it.
TEST_F(FetcherTest, SinkReadsMixWithPieceReadsInOrder) {
  const std::string body = bytes_of(3 * 1024 * 1024 + 5);
  server().serve("/s", Content::of(body));
  server().script("/s", {Reply(), Reply().cut_after(100000)});
  HttpFetcher fetcher = fetcher_for(test::request_for(server().url("/s")));
  auto response = fetcher.send(std::nullopt, server().url("/s"), std::nullopt);
  ASSERT_TRUE(response.has_value());
  std::string got;
  const HttpResponse::BodySink sink = [&got](std::string_view piece) { got.append(piece); };
  constexpr std::size_t room = 20000;
  constexpr std::size_t largest_piece = 65536;  // the client's receive buffer
  std::size_t most_in_one_call = 0;
  for (int turn = 0;; ++turn) {
    if (turn % 3 == 0) {
      auto piece = next_body_chunk(*response);
      ASSERT_TRUE(piece.has_value()) << records::debug_text(piece.error().error);
      if (!*piece) break;
      got += **piece;
    } else {
      const std::size_t before = got.size();
      auto more = next_body_chunk_into(*response, sink, {}, room);
      ASSERT_TRUE(more.has_value()) << records::debug_text(more.error().error);
      if (!*more) break;
      most_in_one_call = std::max(most_in_one_call, got.size() - before);
    }
  }
  EXPECT_EQ(got.size(), body.size());
  EXPECT_TRUE(got == body);
  EXPECT_LE(most_in_one_call, room + largest_piece);

  auto cut = fetcher.send(std::nullopt, server().url("/s"), std::nullopt);
  ASSERT_TRUE(cut.has_value());
  std::string before;
  const HttpResponse::BodySink keep = [&before](std::string_view piece) { before.append(piece); };
  std::expected<bool, FetchError> more = true;
  while (more && *more) more = next_body_chunk_into(*cut, keep);
  ASSERT_FALSE(more.has_value());
  EXPECT_TRUE(more.error().error.is(EngineErrorKind::Network)) << records::debug_text(more.error().error);
  EXPECT_EQ(before.size(), 100000u);
  EXPECT_TRUE(before == body.substr(0, 100000));
}

// A proxy with a login gets it on the very first request (no round trip through a 407), and the
// login stays out of the target the proxy is asked for.
TEST_F(FetcherTest, AProxyLoginGoesWithTheFirstRequest) {
  server().script_request(0, Reply::with_status(200, "through"));
  HttpDefaults defaults = test::loopback_defaults();
  defaults.proxy.value = records::ProxyConfig::Http{server().origin(), "ann", "pw"};
  auto request = test::request_for("http://files.example/f");
  HttpFetcher fetcher = fetcher_for(request, defaults);
  auto response = fetcher.send(std::nullopt, request.url, std::nullopt);
  ASSERT_TRUE(response.has_value()) << records::debug_text(response.error().error);
  EXPECT_EQ(response->status(), 200);
  ASSERT_EQ(server().request_count(), 1u);
  EXPECT_EQ(server().requests()[0].header("proxy-authorization"), "Basic YW5uOnB3");
  EXPECT_EQ(server().requests()[0].target, "http://files.example/f");
}

TEST_F(FetcherTest, AnExtraUserAgentTakesThePlaceOfTheClientsOwn) {
  server().serve("/f", Content::of("x"));
  auto request = test::request_for(server().url("/f"));
  request.headers = {{"User-Agent", "Browser/9"}};
  HttpFetcher fetcher = fetcher_for(request);
  ASSERT_TRUE(fetcher.send(std::nullopt, request.url, std::nullopt).has_value());
  const auto agents = testing::http_server::find_headers(server().requests()[0].headers, "user-agent");
  EXPECT_EQ(agents, std::vector<std::string>{"Browser/9"});
}

}  // namespace
}  // namespace nuvex::engine::http
