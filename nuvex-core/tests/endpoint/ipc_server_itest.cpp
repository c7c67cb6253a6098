/*
 * Runs a real IPC server on a loopback port inside the test process and talks to it through curl
 * or raw sockets. start() ties together a temporary directory, a scripted handler and the server,
 * which publishes its port and token in ipc.json; the helpers take both from server->info(). The
 * handler counts its calls, so a test can show that a request was turned away before reaching it.
 * It can also hold calls back, which keeps requests under way while the server is probed or
 * stopped.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/endpoint/ipc_info_file.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "testing/clients/curl_cli.hpp"
#include "testing/fixtures/local_sockets.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::endpoint {
namespace {

using nuvex::testing::clients::CurlResult;
using nuvex::testing::clients::run_curl;
using nuvex::testing::fixtures::listening_sockets;
using nuvex::testing::fixtures::refuses_connection;
using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;
using namespace std::chrono_literals;

// Counts its calls; answers the request's "reply" member when it has one, else {"ok":true}.
// While `hold` is set, each call waits (at most 30 s) until `release`.
class ScriptedHandler final : public IpcHandler {
 public:
  json::Value handle(json::Value request) override {
    std::unique_lock lock(mutex_);
    ++calls_;
    // Wakes wait_calls before this call may start to wait itself. Held calls and wait_calls share
    // one condition variable, so notify_all is needed to reach the right waiter.
    changed_.notify_all();
    // Waiting gives up the mutex, so further calls can enter and be counted while this one is
    // held. The result is ignored: after 30 s the call goes on and answers as usual.
    changed_.wait_for(lock, 30s, [&] { return !hold_; });
    // Presence decides, not the value, and "throw" wins over "reply" when a request has both.
    if (request.find("throw") != nullptr) throw std::runtime_error("scripted failure");
    if (const json::Value* reply = request.find("reply")) return *reply;
    return json::Value(json::Object{{"ok", json::Value(true)}});
  }
  int calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Has to be called before the requests are sent; a call that has already passed its wait is not
  // held any more.
  void hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    // Sent after the lock is dropped, so that woken calls do not run straight into a mutex that is
    // still taken.
    changed_.notify_all();
  }
  // Returns false if the count is not reached within 10 s. The test is "at least", so a waiter
  // that arrives late still succeeds. The limit is shorter than the 30 s hold, so calls counted
  // here are still held when it returns.
  bool wait_calls(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return calls_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
  bool hold_ = false;
};

// Members are destroyed in reverse order, so the server goes while the directory holding its
// ipc.json still exists. The server is empty when starting failed; url() and bearer() dereference
// it, which is why the tests assert it first.
struct Endpoint {
  TempDir dir;
  std::shared_ptr<ScriptedHandler> handler;
  std::optional<IpcServer> server;

  std::filesystem::path ipc_json() const { return dir / "ipc.json"; }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(server->info().port) + std::string(path);
  }
  std::string bearer() const { return "Authorization: Bearer " + server->info().token; }

  // When curl cannot be run, the failure is recorded and an empty result returned, so callers can
  // go on to compare fields. An HTTP error status is not a failure here; it arrives in http_code.
  CurlResult curl(std::vector<std::string> args) const {
    auto result = run_curl(args, 20s);
    EXPECT_TRUE(result.has_value()) << result.error();
    return result ? *result : CurlResult{};
  }
  // POST to the message route with a JSON type and the right token unless told otherwise.
  CurlResult post(const std::string& body, std::vector<std::string> extra = {}) const {
    auto file = dir / ("body-" + std::to_string(posts_->fetch_add(1)));
    EXPECT_TRUE(write_text_file(file, body).has_value());
    // With --data-binary the file's bytes are sent unchanged, line breaks included. Going through
    // a file also keeps the 2 MiB bodies off the command line, where Linux limits the length of a
    // single argument.
    std::vector<std::string> args{"-X", "POST", "--data-binary", "@" + file.string()};
    bool typed = false;
    bool authorised = false;
    // A header given by the caller replaces the default one. "Content-Type:" without a value
    // counts too: curl then leaves the header out, which is how a test sends a request with no
    // type or no token. The prefixes are matched with exact case.
    for (const std::string& e : extra) {
      typed = typed || e.starts_with("Content-Type:");
      authorised = authorised || e.starts_with("Authorization:");
    }
    if (!typed) args.insert(args.end(), {"-H", "Content-Type: application/json"});
    if (!authorised) args.insert(args.end(), {"-H", bearer()});
    for (const std::string& e : extra) args.insert(args.end(), {"-H", e});
    args.push_back(url("/v1/message"));
    return curl(args);
  }
  // Several threads post at once: each body gets a file of its own.
  std::unique_ptr<std::atomic<int>> posts_ = std::make_unique<std::atomic<int>>(0);
};

Endpoint start() {
  auto dir = TempDir::create("endpoint");
  EXPECT_TRUE(dir.has_value());
  // posts_ is not listed and so keeps its own initialiser, a counter at 0.
  Endpoint endpoint{std::move(*dir), std::make_shared<ScriptedHandler>(), std::nullopt};
  auto server = start_ipc_server(endpoint.handler, endpoint.ipc_json(), "1.0.9");
  EXPECT_TRUE(server.has_value()) << server.error();
  // Left empty on failure, so that the ASSERT at the start of each test ends it there.
  if (server) endpoint.server.emplace(std::move(*server));
  return endpoint;
}

// Sends raw request bytes and reads the answer until the server closes (at most 10 s).
std::string raw_exchange(std::uint16_t port, std::string_view request) {
  // The last request in the text needs "Connection: close"; otherwise the server may keep the
  // connection open and reading ends at the 10 s timeout instead.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval bound{.tv_sec = 10, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // If connecting fails or the request is not sent whole, the answer stays empty and the caller's
  // checks on it fail. MSG_NOSIGNAL turns a write to a closed connection into an error return
  // instead of a SIGPIPE that would end the test program.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

// Header names do not depend on case in HTTP, so "content-type" is found for "Content-Type". A
// missing header gives an empty string, the same as one with an empty value.
std::string header_of(const CurlResult& result, std::string_view name) {
  for (const auto& [key, value] : result.last_headers()) {
    // The sizes are compared first because std::equal gets no end for name and would read past a
    // shorter one. The casts matter as well: std::tolower is undefined for negative char values.
    if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return value;
    }
  }
  return {};
}

TEST(IpcServer, PublishesItsRecordPrivately) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  struct stat st {};
  ASSERT_EQ(::stat(endpoint.ipc_json().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const ipc::IpcInfo& info = endpoint.server->info();
  // 64 lower-case hex digits, which is 32 bytes or 256 bits.
  EXPECT_EQ(info.token.size(), 64u);
  EXPECT_EQ(info.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(info.pid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_NE(info.port, 0);
  // The file must match the pretty-printed record byte for byte, so what info() reports is also
  // what a client reads from disk.
  EXPECT_EQ(read_text_file(endpoint.ipc_json()).value_or(""), *json::write_pretty_text(info));

  // Started while the first server is still running in the same process, which shows that the
  // token belongs to a server and not to the process.
  Endpoint second = start();
  ASSERT_TRUE(second.server);
  EXPECT_NE(second.server->info().token, info.token);
}

TEST(IpcServer, TheTokenIsNeverLogged) {
  // Capturing has to begin before start(), as the listening line is logged during it.
  log::CapturedLog captured;
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  // These two positive checks prove that capturing works; without them the missing token below
  // would mean little.
  EXPECT_TRUE(captured.contains("ipc server listening"));
  EXPECT_TRUE(captured.contains("port=" + std::to_string(endpoint.server->info().port)));
  EXPECT_FALSE(captured.contains(endpoint.server->info().token));
}

TEST(IpcServer, HealthAnswersEveryoneAndShowsTheVersionOnlyWithTheToken) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  CurlResult open = endpoint.curl({endpoint.url("/v1/health")});
  EXPECT_EQ(open.http_code, 200);
  EXPECT_EQ(open.body, R"({"app":"nuvex","ok":true})");
  EXPECT_EQ(header_of(open, "Content-Type"), "application/json");

  CurlResult known = endpoint.curl({"-H", endpoint.bearer(), endpoint.url("/v1/health")});
  EXPECT_EQ(known.body, R"({"app":"nuvex","ok":true,"version":"1.0.9"})");

  // A wrong token is no error on this route. It is treated like no token: status 200, but without
  // the version.
  CurlResult wrong = endpoint.curl({"-H", "Authorization: Bearer nope", endpoint.url("/v1/health")});
  EXPECT_EQ(wrong.http_code, 200);
  EXPECT_EQ(wrong.body, R"({"app":"nuvex","ok":true})");

  CurlResult head = endpoint.curl({"--head", endpoint.url("/v1/health")});
  EXPECT_EQ(head.exit_code, 0) << head.error;
  EXPECT_EQ(head.http_code, 200);
  // curl expects no body after a HEAD answer, so the raw bytes are needed to show that none was
  // sent.
  const std::string raw = raw_exchange(endpoint.server->info().port,
                                       "HEAD /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(raw.starts_with("HTTP/1.1 200 OK\r\n")) << raw;
  EXPECT_TRUE(raw.ends_with("\r\n\r\n")) << raw;  // no body after the head
  EXPECT_EQ(endpoint.handler->calls(), 0);
}

TEST(IpcServer, OtherPathsAndMethodsAreRefusedWithoutTheHandler) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  struct Case {
    const char* method;
    const char* path;
    int status;
  };
  // A known path with the wrong method gives 405, an unknown path gives 404 whatever the method.
  const std::vector<Case> cases{{"PUT", "/v1/health", 405}, {"GET", "/v1/message", 405}, {"POST", "/v1/health", 405},
                                {"DELETE", "/v1/message", 405}, {"GET", "/", 404}, {"GET", "/v1/other", 404},
                                {"POST", "/v1/other", 404}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    // The right token goes along, so a refusal cannot be put down to missing authorisation.
    CurlResult result = endpoint.curl({"-X", c.method, "-H", endpoint.bearer(), endpoint.url(c.path)});
    EXPECT_EQ(result.http_code, c.status);
    EXPECT_EQ(result.body, "");
  }
  EXPECT_EQ(endpoint.handler->calls(), 0);
}

TEST(IpcServer, MessageChecksComeInOrder) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  const std::string parse_fault = "Failed to parse the request body as JSON: ";
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> headers;
    int status;
    std::string answer;  // the whole body, or its start when it ends with ": "
  };
  // Some cases break two rules at once to show which check comes first. The body "{" without a
  // type gets 415, so the type is checked before the body; "{" with a wrong token gets 400, so the
  // body is parsed before the token is looked at. The token is reached with a well-formed body
  // alone.
  const std::vector<Case> cases{
      {"text_plain_even_with_the_token", "{}", {"Content-Type: text/plain"}, 415,
       "Expected request with `Content-Type: application/json`"},
      {"no_content_type_before_a_bad_body", "{", {"Content-Type:"}, 415,
       "Expected request with `Content-Type: application/json`"},
      {"empty_body", "", {}, 400, parse_fault + "EOF while parsing a value at line 1 column 0"},
      {"truncated_object", R"({"type":)", {}, 400, parse_fault},
      {"two_values", "{} {}", {}, 400, parse_fault},
      {"nesting_128_deep", std::string(128, '[') + std::string(128, ']'), {}, 400, parse_fault},
      {"bad_body_before_a_wrong_token", "{", {"Authorization: Bearer nope"}, 400, parse_fault},
      {"wrong_token", R"({"type":"ping"})", {"Authorization: Bearer nope"}, 401, R"({"error":"unauthorized","ok":false})"},
      {"no_token", R"({"type":"ping"})", {"Authorization:"}, 401, R"({"error":"unauthorized","ok":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurlResult result = endpoint.post(c.body, c.headers);
    EXPECT_EQ(result.http_code, c.status);
    // An expected answer ending in ": " leaves the parser's wording open and asks just for a
    // position after it. The empty body is the one parse error compared in full.
    if (c.answer.ends_with(": ")) {
      EXPECT_TRUE(result.body.starts_with(c.answer)) << result.body;
      EXPECT_NE(result.body.find(" at line "), std::string::npos) << result.body;
    } else {
      EXPECT_EQ(result.body, c.answer);
    }
  }
  EXPECT_EQ(endpoint.handler->calls(), 0);
}

TEST(IpcServer, AcceptedMessagesReachTheHandlerAndGetTheirId) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  struct Case {
    const char* name;
    std::string body;
    std::string content_type;
    std::string answer;
  };
  // The handler's default reply has no id; the server adds the request's. {"id":7,"type":"ping"}
  // makes the handler return {"ok":true}, and the client gets {"id":7,"ok":true}. A null id is
  // copied as well, so presence counts. Nothing is added when the request or the reply is not an
  // object, or when the reply has an id of its own. The 127 nested arrays accepted here and the
  // 128 refused above fix the depth limit.
  const std::vector<Case> cases{
      {"id_is_copied", R"({"id":7,"type":"ping"})", "application/json", R"({"id":7,"ok":true})"},
      {"null_id_is_copied", R"({"id":null})", "application/json", R"({"id":null,"ok":true})"},
      {"reply_keeps_its_own_id", R"({"id":7,"reply":{"id":"mine","ok":true}})", "application/json",
       R"({"id":"mine","ok":true})"},
      {"non_object_reply_is_left_alone", R"({"id":7,"reply":[1,2]})", "application/json", "[1,2]"},
      {"array_request_gets_no_id", "[1,2]", "application/json", R"({"ok":true})"},
      {"charset_parameter", R"({"id":1})", "application/json; charset=utf-8", R"({"id":1,"ok":true})"},
      {"trailing_white_space", "{\"id\":2} \t\r\n", "application/json", R"({"id":2,"ok":true})"},
      {"nesting_127_deep", std::string(127, '[') + std::string(127, ']'), "application/json", R"({"ok":true})"},
  };
  int calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Naming the type keeps post() from adding its default, so the request carries just one.
    CurlResult result = endpoint.post(c.body, {"Content-Type: " + c.content_type});
    EXPECT_EQ(result.http_code, 200);
    EXPECT_EQ(result.body, c.answer);
    EXPECT_EQ(header_of(result, "Content-Type"), "application/json");
    // Counted up case by case, so a request handed over twice or not at all shows under the case
    // that caused it.
    EXPECT_EQ(endpoint.handler->calls(), ++calls);
  }
}

TEST(IpcServer, OneConnectionCarriesRequestsInTurnAndAThrowingHandlerGets500) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  const std::string message = R"({"id":4})";
  // Three requests go out in one send, before any answer is read. {"id":4} is 8 bytes, and that
  // Content-Length is what separates the message from the GET glued to its end. The last request
  // asks to close, which ends the reading.
  const std::string answer = raw_exchange(
      endpoint.server->info().port,
      "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n"
      "POST /v1/message HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
          std::to_string(message.size()) + "\r\n" + endpoint.bearer() + "\r\n\r\n" + message +
          "GET /v1/nope HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const auto health = answer.find("HTTP/1.1 200 OK");
  const auto reply = answer.find(R"({"id":4,"ok":true})");
  const auto missing = answer.find("HTTP/1.1 404 Not Found");
  ASSERT_NE(health, std::string::npos) << answer;
  ASSERT_NE(reply, std::string::npos) << answer;
  ASSERT_NE(missing, std::string::npos) << answer;
  // Positions in the byte stream stand for the order of the answers, which must be that of the
  // requests.
  EXPECT_LT(health, reply);
  EXPECT_LT(reply, missing);

  CurlResult failed = endpoint.post(R"({"throw":true})");
  EXPECT_EQ(failed.http_code, 500);
  EXPECT_EQ(failed.body, "The message handler failed: scripted failure");
  // The exception cost just that one request; the server goes on answering.
  EXPECT_EQ(endpoint.curl({endpoint.url("/v1/health")}).http_code, 200);
}

// A JSON object of exactly `size` bytes.
std::string body_of_size(std::size_t size) {
  // The frame takes 10 bytes, 8 before the padding and 2 after it, so 2,097,152 gives 2,097,142
  // times "x". A size below 10 would make the unsigned subtraction wrap round.
  const std::string open = R"({"pad":")";
  const std::string close = R"("})";
  return open + std::string(size - open.size() - close.size(), 'x') + close;
}

TEST(IpcServer, BodiesUpTo2MiBAreReadAndLongerOnesGet413) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  // 2 * 1024 * 1024 = 2,097,152 bytes is the longest body accepted; one byte more is refused.
  const std::string limit = body_of_size(2'097'152);
  const std::string over = body_of_size(2'097'153);
  const std::string too_long = "Failed to buffer the request body: length limit exceeded";
  // curl asks with "Expect: 100-continue" for bodies this large; once more without it.
  for (const std::string expect : {"", "Expect:"}) {
    SCOPED_TRACE(expect.empty() ? "100-continue" : "no Expect");
    std::vector<std::string> headers;
    // Without a value the header makes curl drop its own Expect, so the body follows at once
    // instead of waiting for the server's word.
    if (!expect.empty()) headers.push_back(expect);
    CurlResult read = endpoint.post(limit, headers);
    EXPECT_EQ(read.http_code, 200);
    EXPECT_EQ(read.body, R"({"ok":true})");
    CurlResult refused = endpoint.post(over, headers);
    EXPECT_EQ(refused.http_code, 413);
    EXPECT_EQ(refused.body, too_long);
  }
  // A chunked request states no length up front, so the limit has to be noticed while the body is
  // being read.
  CurlResult chunked = endpoint.post(over, {"Transfer-Encoding: chunked", "Expect:"});
  EXPECT_EQ(chunked.http_code, 413);
  EXPECT_EQ(chunked.body, too_long);
  // The body at the limit arrived once in each pass; none of the three longer ones got through.
  EXPECT_EQ(endpoint.handler->calls(), 2);
}

TEST(IpcServer, HealthAnswersWhileMessagesAreBusy) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  // Set before the senders start, so that none of their calls can slip through unheld.
  endpoint.handler->hold();
  std::vector<std::thread> senders;
  std::atomic<int> answered{0};
  for (int i = 0; i < 4; ++i) {
    senders.emplace_back([&] {
      if (endpoint.post(R"({"type":"slow"})").http_code == 200) answered.fetch_add(1);
    });
  }
  // Succeeds only when all four calls are in the handler together, since none can leave before
  // release(). It also shows that messages are handled side by side.
  ASSERT_TRUE(endpoint.handler->wait_calls(4));
  CurlResult health = endpoint.curl({endpoint.url("/v1/health")});
  EXPECT_EQ(health.http_code, 200);
  // Still zero after the health answer, so that answer did not wait for a message to finish.
  EXPECT_EQ(answered.load(), 0);
  // Must come before the joins, or they would wait until the 30 s hold runs out.
  endpoint.handler->release();
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(answered.load(), 4);
}

TEST(IpcServer, StopRemovesItsOwnFileAndLetsARequestUnderWayFinish) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  const std::uint16_t port = endpoint.server->info().port;
  endpoint.handler->hold();
  CurlResult busy;
  // busy is written by this thread and read after the join, so it needs no lock.
  std::thread sender([&] { busy = endpoint.post(R"({"id":5})"); });
  // Makes sure that the request is inside the handler; otherwise the stop could come before it was
  // accepted.
  ASSERT_TRUE(endpoint.handler->wait_calls(1));
  // The handler is still held when this returns, so stop() does not wait for requests under way.
  // File and listener are already gone at that point; waiting for the rest is what wait_ended is
  // for.
  endpoint.server->stop();
  EXPECT_FALSE(std::filesystem::exists(endpoint.ipc_json()));
  EXPECT_TRUE(refuses_connection(port));
  endpoint.handler->release();
  sender.join();
  EXPECT_EQ(busy.http_code, 200);
  EXPECT_EQ(busy.body, R"({"id":5,"ok":true})");
  EXPECT_TRUE(endpoint.server->wait_ended(10s));
  endpoint.server->stop();  // a second stop does nothing
}

TEST(IpcServer, StopLeavesAFileWithAnotherTokenAndCopesWithAMissingOne) {
  Endpoint later = start();
  ASSERT_TRUE(later.server);
  // Differs from the server's own record in the token alone, so it is the token that decides
  // whether stop() may remove the file.
  ipc::IpcInfo other = later.server->info();
  other.token = std::string(64, 'a');
  ASSERT_TRUE(write_ipc_info(later.ipc_json(), other).has_value());
  later.server->stop();
  // The whole record is compared: the file must be neither removed nor rewritten.
  EXPECT_EQ(read_ipc_info(later.ipc_json()), other);

  Endpoint deleted = start();
  ASSERT_TRUE(deleted.server);
  const std::uint16_t port = deleted.server->info().port;
  // The file is gone before the stop; the listener must be closed all the same.
  std::filesystem::remove(deleted.ipc_json());
  deleted.server->stop();
  EXPECT_FALSE(std::filesystem::exists(deleted.ipc_json()));
  EXPECT_TRUE(refuses_connection(port));
  EXPECT_TRUE(deleted.server->wait_ended(10s));
}

TEST(IpcServer, IdleConnectionsDoNotHoldUpTheStop) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  const std::uint16_t port = endpoint.server->info().port;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The connection is accepted and waits for a request when a health check on another one is
  // answered (both go through the one accept loop in order).
  EXPECT_EQ(endpoint.curl({endpoint.url("/v1/health")}).http_code, 200);
  endpoint.server->stop();
  // The client's end is closed after this wait, so the server cannot have ended just because the
  // client hung up.
  EXPECT_TRUE(endpoint.server->wait_ended(10s));
  ::close(fd);
}

// Whether every socket descriptor of this process is closed on exec (so no child inherits one).
bool sockets_close_on_exec(int& sockets) {
  // The count goes back to the caller because a scan that finds no socket also returns true. When
  // false is returned, it covers just the descriptors seen so far.
  sockets = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // A link that can no longer be read gives an empty path and is skipped, as are files, pipes
    // and the descriptor used for this listing.
    if (!std::filesystem::read_symlink(entry.path(), ec).string().starts_with("socket:[")) continue;
    ++sockets;
    auto info = read_text_file(std::filesystem::path("/proc/self/fdinfo") / entry.path().filename());
    const auto at = info ? info->find("flags:") : std::string::npos;
    if (at == std::string::npos) return false;
    // The value is octal, hence base 8. The 6 skips the text "flags:", and stoul passes over the
    // white space after it. From "flags: 02000002" it reads 02000002, which has the bit tested
    // below.
    const unsigned long flags = std::stoul(info->substr(at + 6), nullptr, 8);
    if ((flags & 02000000UL) == 0) return false;  // O_CLOEXEC
  }
  return true;
}

TEST(IpcServer, ListenerAndConnectionsAreNotInheritedByChildPrograms) {
  Endpoint endpoint = start();
  ASSERT_TRUE(endpoint.server);
  // The scan covers the whole process, so the test's own socket needs the flag too.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.server->info().port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A health check on another connection is answered after this one was accepted.
  EXPECT_EQ(endpoint.curl({endpoint.url("/v1/health")}).http_code, 200);
  int sockets = 0;
  EXPECT_TRUE(sockets_close_on_exec(sockets));
  EXPECT_GE(sockets, 3);  // the listener, the accepted connection and the client's end
  ::close(fd);
}

TEST(IpcServer, AnUnwritableRecordStopsTheServer) {
  auto dir = TempDir::create("endpoint");
  ASSERT_TRUE(dir.has_value());
  // A directory in the way of the temporary file makes publishing the record fail.
  std::filesystem::create_directory(*dir / "ipc.json.tmp");
  log::CapturedLog captured;
  const int listening_before = listening_sockets();
  auto server = start_ipc_server(std::make_shared<ScriptedHandler>(), *dir / "ipc.json", "1.0.9");
  // Compared as soon as the start has failed: a listener opened on the way must be closed by then.
  EXPECT_EQ(listening_sockets(), listening_before);
  ASSERT_FALSE(server.has_value());
  EXPECT_NE(server.error().find("ipc.json.tmp: Is a directory"), std::string::npos) << server.error();
  EXPECT_FALSE(captured.contains("ipc server listening"));
  EXPECT_FALSE(std::filesystem::exists(*dir / "ipc.json"));
}

}  // namespace
}  // namespace nuvex::core::endpoint
