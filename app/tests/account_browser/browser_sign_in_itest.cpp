/*
 * Drives account_oauth from the opened address to the stored session. An Attempt runs it on a
 * thread and hands the test the address meant for the browser. The test then plays the browser,
 * either with curl following the service's redirect or with raw bytes sent to the callback
 * listener, and reads the command's result at the end. Sign-ins share one fixed callback port
 * unless the options name another, so an attempt has to end before the next can start; the
 * destructor of Attempt sees to that.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <optional>
#include <regex>
#include <thread>

#include "app/account/browser_sign_in.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/url/form_urlencoded.hpp"
#include "nuvex-base/url/url.hpp"
#include "support/service_home.hpp"
#include "testing/clients/curl_cli.hpp"

namespace nuvex::app::account {
namespace {

using testing::ServiceHome;

constexpr std::string_view kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
constexpr std::string_view kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
// The answer to a second sign-in of this program. A port held by anything else gives a different
// text, which names the port.
constexpr std::string_view kWaiting = "Another sign-in is already waiting. Finish or close it first.";

// The page as a browser gets it, byte for byte.
std::string page_bytes(std::string_view sentence) {
  const std::string body =
      "<!doctype html><meta charset=utf-8><title>Vandu</title><body style=\"background:#0a0a0b;color:#f5f5f7;"
      "font:16px system-ui;display:grid;place-items:center;height:100vh;margin:0\"><p>" +
      std::string(sentence) + "</p>";
  // The length is counted from the body in bytes. The comparison is exact, so a change to the
  // listener's markup or headers has to be repeated here.
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}
// This page answers a callback that carries a code; it does not prove a finished sign-in. The
// empty code in CallbackOutcomes gets it too, although the command then fails.
const std::string kSignedIn = page_bytes("You're signed in to Vandu. You can close this tab and return to the app.");
const std::string kNotCompleted = page_bytes("Sign-in was not completed. Return to Vandu and try again.");

// Sends the pieces to the listener in separate writes and reads until it closes (bounded).
std::string exchange_raw(const std::vector<std::string>& pieces) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kCallbackPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "<no connection>";
  }
  // Without this the kernel may join small writes into one segment, and the split request line
  // would no longer arrive in pieces.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Each recv waits at most 10 seconds. A close gives 0 and a timeout or error gives -1; both end
  // the loop below, and the caller gets what has arrived so far.
  timeval bound{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  // The listener may close before the last piece is sent. MSG_NOSIGNAL turns the SIGPIPE that
  // would end the test program into an error, which is ignored because the reply is what counts.
  for (const std::string& piece : pieces) (void)::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return reply;
}
std::string exchange_raw(const std::string& request) { return exchange_raw(std::vector<std::string>{request}); }

std::string query_value(const std::string& address, std::string_view name) {
  auto url = url::Url::parse(address);
  if (!url || !url->query()) return "<none>";
  for (const auto& [key, value] : url::parse_form_urlencoded(*url->query())) {
    if (key == name) return value;
  }
  return "<none>";
}

// One browser sign-in on a thread of its own; the address it opens is handed to the test.
struct Attempt {
  // Each future is taken from its promise by an initialiser, so the promise has to be declared
  // first. A promise takes one value only: a second call of open_url in the same attempt would
  // throw.
  std::promise<std::string> opened;
  std::future<std::string> address = opened.get_future();
  std::promise<std::expected<void, std::string>> ended;
  std::future<std::expected<void, std::string>> result = ended.get_future();
  // The command watches this source and not the jthread's own, so the jthread's automatic stop
  // request would not end it.
  std::stop_source stop;
  std::jthread thread;

  // The options are copied into the thread, but the account and the clock are only referred to.
  // Both must outlive the attempt, so tests declare them before it.
  Attempt(AccountState& account, const concurrency::Clock* clock = &concurrency::steady_clock()) {
    BrowserSignInOptions options;
    options.open_url = [this](const std::string& url) { opened.set_value(url); };
    options.clock = clock;
    options.stop = stop.get_token();
    thread = std::jthread([this, &account, options] { ended.set_value(account_oauth(account, "google", options)); });
  }
  // The stop comes before the join, or a test that fails early would wait here for the sign-in's
  // own timeout. The join has to finish before the members go, because the thread still sets the
  // promises through `this`.
  ~Attempt() {
    stop.request_stop();
    if (thread.joinable()) thread.join();
  }

  // The address the browser was asked to open; empty when none came within the bound.
  std::string url() {
    // A future gives its value once, so the address is kept for later calls, such as those from
    // state(). After a timeout nothing is kept and the next call waits again.
    if (cached) return *cached;
    if (address.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {};
    cached = address.get();
    return *cached;
  }
  // The state sits two levels deep: redirect_to is decoded out of the opened address first, and
  // the state is then read from the query of that inner address.
  std::string state() { return query_value(query_value(url(), "redirect_to"), "state"); }
  std::string callback(std::string_view query) { return "GET /auth/callback?" + std::string(query) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

  // The command's end; "<still waiting>" when it did not end within the bound.
  std::expected<void, std::string> outcome() {
    // The bound is real time, even when the attempt runs on a manual clock. get() uses the future
    // up, so once a result has been returned this must not be called again for the same attempt.
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      return std::unexpected(std::string("<still waiting>"));
    }
    return result.get();
  }

  std::optional<std::string> cached;
};

// The browser: follows the service's redirect to the listener, as curl does.
nuvex::testing::clients::CurlResult browse(const ServiceHome& s, const std::string& url) {
  return nuvex::testing::clients::run_curl({"-L", "--cacert", s.service->ca_file().string(), url}).value();
}

// The service's redirect, not followed: the listener's address with the code appended.
std::string redirect_of(const ServiceHome& s, const std::string& url) {
  // Without -L curl stops at the redirect, so the code in it has not been used and the caller can
  // send it to the listener itself.
  const auto result = nuvex::testing::clients::run_curl({"--cacert", s.service->ca_file().string(), url}).value();
  return nuvex::testing::http_server::find_header(result.last_headers(), "location").value_or("<no location>");
}

// The request target of a listener address.
std::string target_of(const std::string& address) {
  auto url = url::Url::parse(address);
  return url ? url->pathname() + url->search() : "<bad address>";
}

TEST(BrowserSignIn, SignsInThroughTheServicesRedirectAndStoresTheSession) {
  ServiceHome s;
  s.service->add_user({"g-1", "gina@example.test", "", json::Object{{"full_name", "Gina Lopez"},
                                                                    {"avatar_url", "https://pics.example.test/g.png"}}});
  // The browser's user is not the "u-1" of the other tests, so the id, name and picture checked
  // below can only come from this sign-in.
  s.service->set_browser_user("g-1");
  Attempt attempt(*s.account);
  const std::string url = attempt.url();
  ASSERT_FALSE(url.empty());
  const auto browsed = browse(s, url);
  EXPECT_EQ(browsed.http_code, 200);
  // The 4 steps over the blank line that ends the headers, since curl reports the body alone.
  EXPECT_EQ(browsed.body, kSignedIn.substr(kSignedIn.find("\r\n\r\n") + 4));
  auto result = attempt.outcome();
  ASSERT_TRUE(result.has_value()) << result.error();
  const auto session = s.account->session();
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->user_id, "g-1");
  EXPECT_EQ(session->name, "Gina Lopez");
  EXPECT_EQ(session->avatar, "https://pics.example.test/g.png");
  EXPECT_TRUE(std::filesystem::exists(s.home.session_file()));
  EXPECT_EQ(s.service->device_rows().size(), 1u) << "this computer recorded for the new user";
  // The port is free again once the command has ended.
  EXPECT_TRUE(CallbackListener::bind(kCallbackPort).has_value());
}

TEST(BrowserSignIn, TheExactSignedInPageReachesTheBrowser) {
  ServiceHome s;
  s.service->set_browser_user("u-1");
  Attempt attempt(*s.account);
  const std::string location = redirect_of(s, attempt.url());
  EXPECT_EQ(exchange_raw("GET " + target_of(location) + " HTTP/1.1\r\nHost: 127.0.0.1:47830\r\n\r\n"), kSignedIn);
  auto result = attempt.outcome();
  EXPECT_TRUE(result.has_value()) << result.error();
}

TEST(BrowserSignIn, TheAuthorizationAddressCarriesTheChallengeAndTheStatedRedirect) {
  ServiceHome s;
  s.service->set_browser_user("u-1");
  Attempt attempt(*s.account);
  const std::string url = attempt.url();
  // redirect_to is an address with a query of its own, so it is percent-encoded as a whole:
  // %3Fstate%3D is the "?state=" of the inner address, not a parameter of the outer one.
  ASSERT_TRUE(url.starts_with(s.service->endpoint() + "/auth/v1/authorize?provider=google&redirect_to=http%3A%2F%2F127.0.0.1%3A47830%2Fauth%2Fcallback%3Fstate%3D"))
      << url;
  EXPECT_TRUE(std::regex_match(attempt.state(), std::regex("[0-9a-f]{32}"))) << attempt.state();
  const std::string challenge = query_value(url, "code_challenge");
  // The challenge is a SHA-256 digest in unpadded base64url: 32 bytes are 256 bits, and at 6 bits
  // a character that takes 43 characters.
  EXPECT_TRUE(std::regex_match(challenge, std::regex("[A-Za-z0-9_-]{43}"))) << challenge;
  EXPECT_TRUE(url.ends_with("&code_challenge_method=s256")) << url;
  (void)browse(s, url);
  ASSERT_TRUE(attempt.outcome().has_value());
  const auto exchanges = s.service->requests_for("/auth/v1/token");
  ASSERT_EQ(exchanges.size(), 1u);
  // The one token request is the exchange of the code. It carries the verifier in its body, which
  // until then has not left the program; the browser's address showed only the challenge.
  EXPECT_EQ(exchanges[0].target, "/auth/v1/token?grant_type=pkce");
  EXPECT_FALSE(exchanges[0].header("authorization").has_value());
  auto body = json::parse(exchanges[0].body).value();
  EXPECT_TRUE(std::regex_match(*body.find("code_verifier")->as_string(), std::regex("[0-9a-f]{64}")));
}

TEST(BrowserSignIn, OnlyGoogleIsAcceptedAndNothingIsBoundOtherwise) {
  // The name is compared exactly, so a capital letter is enough to be refused. The refusal comes
  // before a browser is opened or a request is sent.
  for (const char* provider : {"Google", "", "github"}) {
    SCOPED_TRACE(provider);
    ServiceHome s;
    int opened = 0;
    BrowserSignInOptions options;
    options.open_url = [&opened](const std::string&) { ++opened; };
    auto result = account_oauth(*s.account, provider, options);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Unsupported provider");
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(s.service->requests().empty());
  }
}

TEST(BrowserSignIn, ASecondAttemptIsRefusedAndTheFirstStillCompletes) {
  ServiceHome s;
  s.service->set_browser_user("u-1");
  Attempt first(*s.account);
  // Waiting for the address lets the first attempt get ahead; without it the second could take its
  // place.
  const std::string url = first.url();
  ASSERT_FALSE(url.empty());
  // This call runs on the test's own thread with no stop and no manual clock, so it has to be
  // refused at once and not wait.
  auto second = account_oauth(*s.account, "google", BrowserSignInOptions{});
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), kWaiting);
  (void)browse(s, url);
  auto result = first.outcome();
  EXPECT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(s.account->session().has_value());
}

// An open loopback connection whose own end is the port the kernel chose for it, as it chooses for
// any program's outgoing connection from its ephemeral range (where 47830 lies). It ends with a
// reset, so that no TIME_WAIT keeps the port.
class OutgoingConnection {
 public:
  OutgoingConnection() {
    server_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 asks the kernel for a free port. getsockname then writes the chosen port into
    // `address`, which the connect below relies on.
    if (::bind(server_, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(server_, 1) != 0 ||
        ::getsockname(server_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    client_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The kernel completes the handshake from the listen queue, so the connection is open without
    // an accept.
    if (::connect(client_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    sockaddr_in own{};
    size = sizeof own;
    // The client socket was never bound, so this reads the port that connect chose. After any
    // earlier failure port_ stays 0, which the test checks for.
    if (::getsockname(client_, reinterpret_cast<sockaddr*>(&own), &size) == 0) port_ = ntohs(own.sin_port);
  }
  OutgoingConnection(const OutgoingConnection&) = delete;
  OutgoingConnection& operator=(const OutgoingConnection&) = delete;
  ~OutgoingConnection() {
    // Lingering switched on with a time of 0 makes close send the reset, so it has to be set
    // before the client is closed.
    const linger reset{1, 0};
    ::setsockopt(client_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(client_);
    ::close(server_);
  }
  // The connection's own port; 0 when it could not connect.
  std::uint16_t port() const { return port_; }

 private:
  // Both stay -1 if the constructor returns before opening them; closing -1 only fails with EBADF.
  int server_ = -1;
  int client_ = -1;
  std::uint16_t port_ = 0;
};

// The port taken by anything but a sign-in of this program: the user reads which port and what to
// do, and no browser opens.
TEST(BrowserSignIn, APortTakenOtherwiseNamesThePort) {
  enum class Holder : std::uint8_t { listener, outgoing_connection };
  for (Holder holder : {Holder::listener, Holder::outgoing_connection}) {
    SCOPED_TRACE(holder == Holder::listener ? "another program's listener" : "a connection's own end");
    ServiceHome s;
    // These live outside the branches so that the port stays taken until account_oauth has
    // returned.
    std::optional<CallbackListener> listener;
    std::optional<OutgoingConnection> connection;
    BrowserSignInOptions options;
    if (holder == Holder::listener) {
      auto held = CallbackListener::bind(kCallbackPort);
      ASSERT_TRUE(held.has_value()) << held.error().message();
      listener.emplace(std::move(*held));
    } else {
      // The kernel chooses the connection's port, so the sign-in is pointed at that port. In the
      // listener case options.port keeps its default, the port just bound.
      options.port = connection.emplace().port();
      ASSERT_NE(options.port, 0);
    }
    int opened = 0;
    options.open_url = [&opened](const std::string&) { ++opened; };
    auto result = account_oauth(*s.account, "google", options);
    ASSERT_FALSE(result.has_value());
    // The listener belongs to this very process, yet the text is not the one about a waiting
    // sign-in: a taken port alone does not count as one.
    EXPECT_EQ(result.error(), "Port " + std::to_string(options.port) +
                                  ", which the browser sign-in needs, is in use on this computer. Try again in a "
                                  "minute, or close the program that uses it.");
    EXPECT_EQ(opened, 0);
  }
}

TEST(BrowserSignIn, OtherRequestsGet404AndTheAttemptKeepsWaiting) {
  ServiceHome s;
  s.service->set_browser_user("u-1");
  Attempt attempt(*s.account);
  const std::string url = attempt.url();
  // These include near misses: a request line without a target and a path one letter short. Each
  // goes over a connection of its own, and the listener has to accept the next one afterwards.
  for (const char* request : {"GET /favicon.ico HTTP/1.1\r\n\r\n", "GET / HTTP/1.1\r\n\r\n", "GET\r\n\r\n",
                              "GET /auth/callbac HTTP/1.1\r\n\r\n"}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(exchange_raw(request), kNotFound);
  }
  (void)browse(s, url);
  auto result = attempt.outcome();
  EXPECT_TRUE(result.has_value()) << result.error();
}

// Any page or program of this computer can call the listener: without this attempt's state it is
// refused and changes nothing, and the real callback still signs in.
TEST(BrowserSignIn, ACallbackWithoutThisAttemptsStateIsRefused) {
  ServiceHome s;
  s.service->set_browser_user("u-1");
  Attempt attempt(*s.account);
  const std::string url = attempt.url();
  // The last request carries this attempt's state without its first digit, 31 of 32 characters, so
  // a partial match must not pass. The error callback shows that a cancellation also needs the
  // state; otherwise any local page could end the attempt.
  for (const std::string& request :
       {std::string("GET /auth/callback HTTP/1.1\r\n\r\n"), attempt.callback("code=abc&state=x"),
        attempt.callback("code=abc"), attempt.callback("error=access_denied&error_description=Gone"),
        attempt.callback("state=" + attempt.state().substr(1) + "&code=abc")}) {
    SCOPED_TRACE(request);
    // The path is right here, so the reply is 400 and not the 404 given to other paths.
    EXPECT_EQ(exchange_raw(request), kBadRequest);
  }
  EXPECT_FALSE(s.account->session().has_value());
  EXPECT_TRUE(s.service->requests_for("/auth/v1/token").empty()) << "no code was exchanged";
  (void)browse(s, url);
  auto result = attempt.outcome();
  EXPECT_TRUE(result.has_value()) << result.error();
}

TEST(BrowserSignIn, CallbackOutcomes) {
  // A code wins over an error, even when it is empty. Without a code the description is reported,
  // then the bare error, and a fixed sentence when there is neither.
  struct Case {
    const char* name;
    std::string query;       // after the state; "<code>" becomes the service's code
    std::string page;
    std::string error;       // empty: signed in
  } cases[] = {
      {"cancelled", "error=access_denied&error_description=User+cancelled", kNotCompleted, "User cancelled"},
      {"an error alone", "error=access_denied", kNotCompleted, "access_denied"},
      {"nothing", "", kNotCompleted, "Sign-in was not completed"},
      {"both code and error", "code=<code>&error=server_error", kSignedIn, ""},
      {"an empty code", "code=", kSignedIn, "invalid flow state, no valid flow state found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceHome s;
    s.service->set_browser_user("u-1");
    Attempt attempt(*s.account);
    // For "cancelled" this gives "state=<32
    // digits>&error=access_denied&error_description=User+cancelled"; the plus is decoded, so the
    // command reports "User cancelled".
    std::string query = "state=" + attempt.state() + (c.query.empty() ? "" : "&" + c.query);
    if (auto at = query.find("<code>"); at != std::string::npos) {
      // The service is asked for a code only in the row that needs a real one. The 6 is the length
      // of "<code>".
      query.replace(at, 6, query_value(redirect_of(s, attempt.url()), "code"));
    }
    EXPECT_EQ(exchange_raw(attempt.callback(query)), c.page);
    auto result = attempt.outcome();
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value()) << result.error();
      EXPECT_TRUE(s.account->session().has_value());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.error);
      EXPECT_FALSE(s.account->session().has_value());
    }
  }
}

TEST(BrowserSignIn, TheServicesRefusalReachesTheCommand) {
  ServiceHome s;
  s.service->set_browser_user("u-1");
  // Set before the browser visits the address: the service then redirects with the error in place
  // of a code, and curl carries it to the listener.
  s.service->refuse_next_authorize("access_denied", "User cancelled");
  Attempt attempt(*s.account);
  const auto browsed = browse(s, attempt.url());
  EXPECT_EQ(browsed.body, kNotCompleted.substr(kNotCompleted.find("\r\n\r\n") + 4));
  auto result = attempt.outcome();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "User cancelled");
}

// The request line may come in pieces: it is read up to its end.
TEST(BrowserSignIn, ARequestLineSplitOverWritesStillSignsIn) {
  // The number only selects the split: 0 cuts once inside the name of the first parameter, 1 sends
  // each byte by itself.
  for (std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
    SCOPED_TRACE(piece == 0 ? "two writes" : "one byte a write");
    ServiceHome s;
    s.service->set_browser_user("u-1");
    Attempt attempt(*s.account);
    // The code in this request works for one exchange, so each round gets its own home, attempt
    // and redirect.
    const std::string request = "GET " + target_of(redirect_of(s, attempt.url())) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<std::string> pieces;
    if (piece == 0) {
      const auto cut = request.find("?") + 3;  // "/auth/callback?st" | "ate=..."
      pieces = {request.substr(0, cut), request.substr(cut)};
    } else {
      for (char c : request) pieces.emplace_back(1, c);
    }
    EXPECT_EQ(exchange_raw(pieces), kSignedIn);
    auto result = attempt.outcome();
    EXPECT_TRUE(result.has_value()) << result.error();
  }
}

TEST(BrowserSignIn, TimesOutAfter300SecondsAndFreesThePort) {
  ServiceHome s;
  // Declared before the attempt, whose thread reads it until the destructor has joined.
  concurrency::ManualClock clock;
  Attempt attempt(*s.account, &clock);
  // The address has to arrive before the clock moves. If the clock were advanced before the
  // attempt began its wait, the 300 seconds would count from the later time and never pass.
  ASSERT_FALSE(attempt.url().empty());
  // Exactly 300 seconds are enough, so the limit itself already counts as timed out.
  clock.advance(std::chrono::seconds(300));
  auto result = attempt.outcome();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Sign-in timed out");
  EXPECT_TRUE(CallbackListener::bind(kCallbackPort).has_value());
  EXPECT_FALSE(s.account->session().has_value());
}

TEST(BrowserSignIn, AStopEndsTheWait) {
  ServiceHome s;
  Attempt attempt(*s.account);
  ASSERT_FALSE(attempt.url().empty());
  // The stop comes while the command waits for a callback. It ends with the same text as a
  // callback that has neither code nor error, not with that of the timeout.
  attempt.stop.request_stop();
  auto result = attempt.outcome();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Sign-in was not completed");
}

}  // namespace
}  // namespace nuvex::app::account
