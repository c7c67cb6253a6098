#include "nuvex-native-host/host/app_client.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <string>

#include <fmt/format.h>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-native-host/host/listener_owner.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/ports.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::native_host::host {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::find_header;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using protocol::ErrorCode;
using namespace std::chrono_literals;

const std::string kToken(64, 'a');

// A port held bound without listening for the whole test program: a connection to it is refused.
std::uint16_t dead_port() { return nuvex::testing::launchers::closed_port(); }

// In a forked child: becomes "nobody", listens on a port of 127.0.0.1 the system picks (socket
// type flags `flags`), writes the port to `ready` and returns the listener; exits on a failure.
int listen_as_nobody(int ready, int flags) {
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
  int fd = ::socket(AF_INET, SOCK_STREAM | flags, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) ::_exit(4);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  std::uint16_t port = ntohs(address.sin_port);
  if (::write(ready, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) ::_exit(5);
  return fd;
}

class AppClientTest : public ::testing::Test {
 protected:
  AppClientTest() {
    server->serve("/v1/health", Content::of("{}"));
    server->serve("/v1/message", Content::of(R"({"ok":true,"echo":1})"));
  }
  void write_record(std::uint16_t port, const std::string& token = kToken) {
    ASSERT_TRUE(write_text_file(ipc_json, fmt::format(R"({{"port":{},"token":"{}","pid":7,"version":"1.0.9"}})", port, token)));
  }
  AppClient client(AppClient::Options options = {}) {
    options.log = &log;
    if (!options.start) {
      options.start = [this](const fs::path&) -> std::expected<void, std::string> {
        ++starts;
        if (on_start) on_start();
        return {};
      };
    }
    return AppClient(ipc_json, dir / "vandu", std::move(options));
  }
  std::expected<json::Value, HostError> send(AppClient& c, bool may_launch = false) {
    return c.forward(R"({"id":1,"type":"ping"})", 5s, may_launch);
  }

  TempDir dir = *TempDir::create("app-client");
  fs::path ipc_json = dir / "ipc.json";
  std::unique_ptr<ScriptedServer> server = *ScriptedServer::start();
  std::atomic<int> starts{0};
  std::function<void()> on_start;
  HostLog log{{.file = dir / "native-host.log", .debug = true, .clock = {}, .pid = 7}};
  std::string log_text() const { return nuvex::testing::fixtures::read_text_file(dir / "native-host.log").value_or(""); }
};

TEST_F(AppClientTest, PostsThePayloadWithTheTokenAndPassesTheAnswer) {
  write_record(server->port());
  auto c = client();
  auto answer = send(c);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(json::to_text(*answer), R"({"echo":1,"ok":true})");
  auto requests = server->requests_for("/v1/message");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, R"({"id":1,"type":"ping"})");
  EXPECT_EQ(find_header(requests[0].headers, "Authorization"), "Bearer " + kToken);
  EXPECT_EQ(find_header(requests[0].headers, "Content-Type"), "application/json");
  EXPECT_EQ(starts, 0);
}

TEST_F(AppClientTest, AnUnusableRecordIsNoRecord) {
  for (auto text : {R"({"port":0,"token":"t"})", R"({"port":70000,"token":"t"})", R"({"port":8123,"token":""})",
                    R"({"port":8123})", R"({"port":8123,"port":8124,"token":"t"})", "not json"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(write_text_file(ipc_json, text));
    auto c = client();
    auto answer = send(c);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), (HostError{ErrorCode::app_not_running, "VANDU is not running (ipc.json not found)"}));
  }
  fs::remove(ipc_json);
  auto c = client();
  EXPECT_EQ(send(c).error().message, "VANDU is not running (ipc.json not found)");
  EXPECT_EQ(starts, 0);
}

TEST_F(AppClientTest, ARecordWithoutPidAndVersionIsUsable) {
  ASSERT_TRUE(write_text_file(ipc_json, fmt::format(R"({{"port":{},"token":"t","extra":[1]}})", server->port())));
  auto c = client();
  auto record = c.load_ipc_info(false);
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, (ipc::IpcInfo{server->port(), "t", 0, ""}));
}

TEST_F(AppClientTest, AnswersAreClassifiedByStatus) {
  std::string long_body = std::string(299, 'x') + "\xFF" + std::string(700, 'y');
  struct Row {
    const char* name;
    Reply reply;
    std::optional<std::string> answer;  // the answer's text, or
    HostError error;
  } rows[] = {
      {"array", Reply::text("[1,2]", "application/json"), "[1,2]", {}},
      {"error_object_with_ok", Reply::with_status(500, R"({"ok":false,"error":"x"})"), R"({"error":"x","ok":false})", {}},
      {"plain_500", Reply::with_status(500, "boom"), {}, {ErrorCode::app_error, "app answered HTTP 500: boom"}},
      {"empty_404", Reply::with_status(404, ""), {}, {ErrorCode::app_error, "app answered HTTP 404: "}},
      {"long_body", Reply::with_status(502, long_body), {},
       {ErrorCode::app_error, "app answered HTTP 502: " + std::string(299, 'x') + "\xEF\xBF\xBD"}},
      {"plain_200", Reply::text("bad_reply"), {}, {ErrorCode::bad_reply, ""}},
      {"unauthorized_401", Reply::with_status(401, "no"), {}, {ErrorCode::unauthorized, "the app rejected the IPC token"}},
      {"forbidden_403", Reply::with_status(403, "no"), {}, {ErrorCode::unauthorized, "the app rejected the IPC token"}},
  };
  write_record(server->port());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server->script("/v1/message", {}, row.reply);
    auto c = client();
    auto answer = c.forward("{}", 5s, true);
    if (row.answer) {
      ASSERT_TRUE(answer) << answer.error().message;
      EXPECT_EQ(json::to_text(*answer), *row.answer);
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().code, row.error.code);
      if (row.error.code == ErrorCode::bad_reply) {
        EXPECT_TRUE(answer.error().message.starts_with("app reply is not JSON: ")) << answer.error().message;
      } else {
        EXPECT_EQ(answer.error().message, row.error.message);
      }
    }
  }
  EXPECT_EQ(starts, 0) << "a rejected token never starts the program";
}

TEST_F(AppClientTest, ARewrittenRecordIsFoundWithoutStarting) {
  write_record(dead_port());
  auto c = client();
  ASSERT_TRUE(c.load_ipc_info(false));
  write_record(server->port(), std::string(64, 'b'));
  auto answer = send(c, true);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(starts, 0);
}

TEST_F(AppClientTest, AStaleRecordStartsTheProgramOnceForTwoRequests) {
  write_record(dead_port());
  on_start = [this] { write_record(server->port(), std::string(64, 'c')); };
  auto c = client();
  auto first = std::async(std::launch::async, [&] { return send(c, true); });
  auto second = std::async(std::launch::async, [&] { return send(c, true); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a) << a.error().message;
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_EQ(starts, 1);
  auto text = log_text();
  auto launched = text.find("INFO launched " + (dir / "vandu").native() + " --background\n");
  EXPECT_NE(launched, std::string::npos);
  EXPECT_EQ(text.find("launched", launched + 6), std::string::npos) << "one launch line";
  EXPECT_NE(text.find("DEBUG app up after "), std::string::npos);
  EXPECT_EQ(find_header(server->requests_for("/v1/message").back().headers, "Authorization"), "Bearer " + std::string(64, 'c'));
}

TEST_F(AppClientTest, AStaleRecordWithoutLaunchIsNotRunning) {
  write_record(dead_port());
  auto c = client();
  auto answer = send(c, false);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, ErrorCode::app_not_running);
  EXPECT_EQ(answer.error().message, "VANDU is not running (Connection refused)");
}

TEST_F(AppClientTest, AListenerOfAnotherUserGetsNoByte) {
  write_record(server->port());
  AppClient::Options options;
  options.listener_owner = [](std::uint16_t) -> std::optional<uid_t> { return ::getuid() + 1; };
  auto c = client(std::move(options));
  auto answer = send(c, false);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "VANDU is not running (the port in ipc.json is not the app's)");
  EXPECT_EQ(server->request_count(), 0u);
}

// A port seen closed is asked about again: another user may take it before the next request.
TEST_F(AppClientTest, APortSeenClosedIsCheckedAgainBeforeTheNextSend) {
  write_record(server->port());
  std::atomic<int> asked{0};
  AppClient::Options options;
  options.listener_owner = [&](std::uint16_t) -> std::optional<uid_t> {
    return ++asked == 1 ? std::nullopt : std::optional<uid_t>(::getuid() + 1);
  };
  auto c = client(std::move(options));
  ASSERT_TRUE(send(c, false));
  EXPECT_EQ(server->request_count(), 1u);
  auto answer = send(c, false);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "VANDU is not running (the port in ipc.json is not the app's)");
  EXPECT_EQ(server->request_count(), 1u) << "the second request went to the other user's listener";
}

// A listener of another user on the record's port: a child that became "nobody" listens there and
// reports whether anything connected.
TEST_F(AppClientTest, AListenerOfNobodyGetsNoConnection) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can start a listener as another user";
  int ready[2], report[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = listen_as_nobody(ready[1], SOCK_NONBLOCK);
    char c;
    (void)!::read(release[0], &c, 1);
    char connected = ::accept(fd, nullptr, nullptr) >= 0 ? 'y' : 'n';
    (void)!::write(report[1], &connected, 1);
    ::_exit(0);
  }
  std::uint16_t port = 0;
  ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  write_record(port);
  AppClient::Options options;
  options.log = &log;
  AppClient c(ipc_json, dir / "vandu", std::move(options));
  auto answer = send(c, false);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "VANDU is not running (the port in ipc.json is not the app's)");
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  char connected = '?';
  ASSERT_EQ(::read(report[0], &connected, 1), 1);
  EXPECT_EQ(connected, 'n') << "the token never went to the other user's socket";
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], report[0], report[1], release[0], release[1]}) ::close(fd);
}

// The port changes hands after its listener was found to be ours: the connection made to it is
// another user's, so it is closed before a byte goes out.
TEST_F(AppClientTest, AConnectionAcceptedByAnotherUserGetsNoByte) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can start a listener as another user";
  int ready[2], report[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(report), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = listen_as_nobody(ready[1], 0);
    // Every connection is read to its end; the bytes received in all are reported.
    std::int64_t received = 0;
    for (int connections = 0; connections < 2; ++connections) {
      pollfd incoming{fd, POLLIN, 0};
      if (::poll(&incoming, 1, 30'000) != 1) break;
      int connection = ::accept(fd, nullptr, nullptr);
      char buffer[4096];
      for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;) received += n;
      ::close(connection);
    }
    (void)!::write(report[1], &received, sizeof received);
    ::_exit(0);
  }
  std::uint16_t port = 0;
  ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  write_record(port);
  AppClient::Options options;
  options.listener_owner = [](std::uint16_t) -> std::optional<uid_t> { return ::getuid(); };
  auto c = client(std::move(options));
  auto answer = send(c, false);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "VANDU is not running (the port in ipc.json is not the app's)");
  EXPECT_FALSE(c.forward("{}", 5s, false)) << "a second request is refused too";
  std::int64_t received = -1;
  ASSERT_EQ(::read(report[0], &received, sizeof received), static_cast<ssize_t>(sizeof received));
  EXPECT_EQ(received, 0) << "bytes reached the other user's connection";
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], report[0], report[1]}) ::close(fd);
}

// Where the kernel's socket diagnostics cannot be asked (a confined browser), the listener check
// stands alone: requests still reach the program, and the log says so once.
TEST_F(AppClientTest, WithoutSocketDiagnosticsTheListenerCheckStandsAlone) {
  write_record(server->port());
  AppClient::Options options;
  options.connection_owner = [](std::uint16_t, std::uint16_t) -> std::expected<std::optional<uid_t>, std::string> {
    return std::unexpected("socket diagnostics: Permission denied");
  };
  auto c = client(std::move(options));
  ASSERT_TRUE(send(c));
  ASSERT_TRUE(send(c));
  EXPECT_EQ(server->requests_for("/v1/message").size(), 2u);
  auto text = log_text();
  const std::string line = "INFO connections are checked by their listener alone: socket diagnostics: Permission denied\n";
  auto at = text.find(line);
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "logged once";
}

TEST_F(AppClientTest, TheKernelNamesThisUserAsTheServersListener) {
  EXPECT_EQ(listener_owner(server->port()), ::getuid());
  EXPECT_EQ(listener_owner(dead_port()), std::nullopt);
}

TEST_F(AppClientTest, AMissingProgramCannotBeStarted) {
  write_record(dead_port());
  AppClient::Options options;
  options.log = &log;
  AppClient c(ipc_json, dir / "no-such-vandu", std::move(options));
  auto answer = send(c, true);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), (HostError{ErrorCode::app_unreachable,
                                       "could not start VANDU (" + (dir / "no-such-vandu").native() +
                                           "): app executable not found"}));
  EXPECT_NE(log_text().find("ERROR launching " + (dir / "no-such-vandu").native() + " failed: app executable not found\n"),
            std::string::npos);
}

TEST_F(AppClientTest, AProgramThatNeverWritesTheRecordTimesOutAfterEightSeconds) {
  concurrency::ManualClock clock;
  AppClient::Options options;
  options.clock = &clock;
  auto c = client(std::move(options));
  auto result = std::async(std::launch::async, [&] { return send(c, true); });
  while (result.wait_for(0s) != std::future_status::ready) {
    if (clock.wait_blocked(1, 100ms)) clock.advance(AppClient::kPollInterval);
  }
  auto answer = result.get();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), (HostError{ErrorCode::app_unreachable, "VANDU did not start within 8 s"}));
  EXPECT_EQ(starts, 1);
}

TEST_F(AppClientTest, AnAnswerLaterThanTheTimeOutIsATimeOut) {
  write_record(server->port());
  server->script("/v1/message", {}, Reply::text("{}").stall_after(0));
  auto c = client();
  auto answer = c.forward("{}", 300ms, true);
  server->release_stalls();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), (HostError{ErrorCode::timeout, "the app did not answer in time (global)"}));
  EXPECT_EQ(starts, 0);
}

}  // namespace
}  // namespace nuvex::native_host::host
