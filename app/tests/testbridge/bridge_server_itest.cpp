/*
 * Starts a real bridge server for each test and talks to it over loopback as a page would:
 * WebSocket upgrades, JSON calls, pushed events and plain GET requests. SetUp gives the server the
 * core app, an inline main thread, the event hub and a new token; the helpers then connect to
 * whatever port it reports. A call is a JSON message with an id, and its reply carries the same
 * id. The client side is synchronous and sets no timeouts, so a reply that never comes blocks the
 * test instead of failing it.
 */
#include <gtest/gtest.h>

#include <utility>  // before Boost.Asio/Beast (1.74 misses it with GCC 12)

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "app/host/page_events.hpp"
#include "app/tests/commands/support/core_app.hpp"
#include "app/testbridge/bridge_request.hpp"
#include "app/testbridge/bridge_server.hpp"
#include "nuvex-base/json/parse.hpp"

namespace nuvex::app::testbridge {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// The main thread of these tests is whoever posts: calls start on the server's thread.
class InlineMain final : public host::MainThread {
 public:
  bool on_main() const override { return true; }
  // Runs the work before returning, on the calling thread, so the tests need no main loop.
  void run_on_main(std::function<void()> work) override { work(); }
};

class BridgeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BridgeOptions options;
    options.token = token_;
    // The path arrives without its leading slash or query. std::nullopt means there is no such
    // file and turns into a 404.
    options.files = [](const std::string& path) -> std::optional<std::string> {
      if (path == "index.html") return std::string("<!doctype html><title>t</title>");
      return std::nullopt;
    };
    options.app = core_.app;
    options.main = &main_;
    options.events = &events_;
    auto server = BridgeServer::start(std::move(options));
    // A fatal failure in SetUp keeps the test body from running, so server_ is not used while
    // null.
    ASSERT_TRUE(server.has_value()) << server.error();
    server_ = std::move(*server);
  }

  // The HTTP status of a WebSocket upgrade request with this target and Origin (none: no Origin).
  unsigned upgrade_status(const std::string& target, const std::string& origin) {
    // The upgrade is written by hand as plain HTTP, because the tests need the status of a refused
    // request and must be able to leave Origin out.
    tcp::socket socket(io_);
    tcp::resolver resolver(io_);
    net::connect(socket, resolver.resolve("127.0.0.1", std::to_string(server_->port())));
    // 11 is Beast's way of writing HTTP/1.1.
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(server_->port()));
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    request.set(http::field::sec_websocket_version, "13");
    if (!origin.empty()) request.set(http::field::origin, origin);
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response_parser<http::empty_body> parser;
    parser.skip(true);  // a 101 has no body to wait for
    beast::error_code ec;
    http::read_header(socket, buffer, parser, ec);
    // 0 stands for a failed read; it equals no expected status, so a dropped connection fails its
    // case.
    return ec ? 0U : parser.get().result_int();
  }

  std::string bridge_target(const std::string& token, const std::string& label = "main") {
    return "/bridge?label=" + label + "&token=" + token;
  }

  std::unique_ptr<websocket::stream<tcp::socket>> connect_page() {
    auto ws = std::make_unique<websocket::stream<tcp::socket>>(io_);
    tcp::resolver resolver(io_);
    net::connect(ws->next_layer(), resolver.resolve("127.0.0.1", std::to_string(server_->port())));
    // The decorator edits the upgrade request, so it has to be set before the handshake. Without
    // the server's own Origin the upgrade would get a 403, and this handshake overload throws on a
    // refusal.
    ws->set_option(websocket::stream_base::decorator(
        [origin = server_->origin()](websocket::request_type& request) { request.set(http::field::origin, origin); }));
    ws->handshake("127.0.0.1:" + std::to_string(server_->port()), bridge_target(token_));
    return ws;
  }

  // Blocks until one whole message has arrived. Text that does not parse is recorded as a failure
  // and returned as a default value.
  static json::Value next_frame(websocket::stream<tcp::socket>& ws) {
    beast::flat_buffer buffer;
    ws.read(buffer);
    auto frame = json::parse(beast::buffers_to_string(buffer.data()));
    EXPECT_TRUE(frame.has_value());
    return frame ? *frame : json::Value();
  }

  http::response<http::string_body> get(const std::string& target) {
    tcp::socket socket(io_);
    tcp::resolver resolver(io_);
    net::connect(socket, resolver.resolve("127.0.0.1", std::to_string(server_->port())));
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, "127.0.0.1");
    // Each plain GET claims a foreign origin, which gives the check for absent CORS headers its
    // meaning.
    request.set(http::field::origin, "http://evil.example");
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return response;
  }

  commands::testing::CoreApp core_ = commands::testing::CoreApp::make();
  InlineMain main_;
  host::PageEvents events_{main_};
  std::string token_ = new_bridge_token();
  // Declared after main_ and events_, whose addresses it was given: members are destroyed in
  // reverse order, so the server goes first.
  std::unique_ptr<BridgeServer> server_;
  // Only synchronous calls use this context, so nothing has to run it.
  net::io_context io_;
};

TEST_F(BridgeServerTest, ABridgeConnectionNeedsTheTokenTheServersOwnOriginAndALabel) {
  struct Case {
    const char* what;
    std::string target;
    std::string origin;
    unsigned status;
  };
  std::string wrong = token_;
  // Changes just the first character, so the token keeps its length and is wrong by its content
  // alone.
  wrong.front() = wrong.front() == 'a' ? 'b' : 'a';
  // 101 means the upgrade was accepted, 403 that token, origin or label was refused, and 404 that
  // the path is unknown even with a good token and origin. The origin has to match down to the
  // port. A control connection needs no label, but the same token and origin rules hold for it.
  const std::vector<Case> cases = {
      {"the right token and origin", bridge_target(token_), server_->origin(), 101},
      {"a wrong token", bridge_target(wrong), server_->origin(), 403},
      {"no token", "/bridge?label=main", server_->origin(), 403},
      {"a foreign origin", bridge_target(token_), "http://evil.example", 403},
      {"the origin on another port", bridge_target(token_), "http://127.0.0.1:1", 403},
      {"no origin", bridge_target(token_), "", 403},
      {"no label", bridge_target(token_, ""), server_->origin(), 403},
      {"another path", "/other?label=main&token=" + token_, server_->origin(), 404},
      {"the control connection", "/control?token=" + token_, server_->origin(), 101},
      {"the control connection with a wrong token", "/control?token=" + wrong, server_->origin(), 403},
      {"the control connection from a foreign origin", "/control?token=" + token_, "http://evil.example", 403},
      {"the control connection without an origin", "/control?token=" + token_, "", 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(upgrade_status(c.target, c.origin), c.status);
  }
}

TEST_F(BridgeServerTest, CallsAreAnsweredByIdWithTheValueOrTheError) {
  auto ws = connect_page();
  ws->text(true);
  ws->write(net::buffer(std::string(R"({"id":1,"cmd":"bootstrap","args":{}})")));
  json::Value reply = next_frame(*ws);
  EXPECT_EQ(*reply.find("id"), json::Value(1));
  EXPECT_EQ(*reply.find("ok"), json::Value(true));
  EXPECT_EQ(*reply.find("value")->find("version"), json::Value("1.0.9"));

  // The id comes back as the type it was sent, here a string. Leaving out args is allowed: the
  // call still gets as far as the command lookup.
  ws->write(net::buffer(std::string(R"({"id":"two","cmd":"nosuch"})")));
  EXPECT_EQ(next_frame(*ws), json::parse(R"({"id":"two","ok":false,"error":"Command nosuch not found"})").value());
  ws->write(net::buffer(std::string(R"({"id":3,"cmd":"update_settings","args":{}})")));
  reply = next_frame(*ws);
  EXPECT_EQ(*reply.find("ok"), json::Value(false));
  EXPECT_TRUE(reply.find("error")->as_string()->starts_with("invalid args")) << *reply.find("error")->as_string();
  // Text that is not JSON has no id to repeat, so the reply's id is null. That a reply arrives
  // also shows the errors before it left the connection open.
  ws->write(net::buffer(std::string("not json")));
  reply = next_frame(*ws);
  EXPECT_TRUE(reply.find("id")->is_null());
  EXPECT_TRUE(reply.find("error")->as_string()->starts_with("bad call: ")) << *reply.find("error")->as_string();
}

TEST_F(BridgeServerTest, EventsReachThePagesOfTheirLabel) {
  auto ws = connect_page();
  ws->write(net::buffer(std::string(R"({"id":1,"cmd":"bootstrap"})")));
  ASSERT_EQ(*next_frame(*ws).find("ok"), json::Value(true));  // the page is registered by now
  events_.emit_to("other", "core", R"({"type":"showMain"})");
  events_.emit_all("core", R"({"type":"showMain"})");
  // The payload was emitted as JSON text but arrives as a nested object, not as a quoted string.
  EXPECT_EQ(next_frame(*ws), json::parse(R"({"event":"core","payload":{"type":"showMain"}})").value());
}

TEST_F(BridgeServerTest, TheBundleIsServedWithThePagesPolicyAndNoCorsHeaders) {
  // The query does not take part in the file lookup, so a page address carrying its bridge
  // settings still finds index.html.
  auto page = get("/index.html?bridge=ws&label=main&token=x");
  EXPECT_EQ(page.result_int(), 200U);
  EXPECT_EQ(page.body(), "<!doctype html><title>t</title>");
  EXPECT_EQ(page[http::field::content_type], "text/html");
  EXPECT_NE(page["Content-Security-Policy"].find("script-src 'self'"), beast::string_view::npos);
  EXPECT_EQ(page["X-Content-Type-Options"], "nosniff");
  EXPECT_EQ(page.count(http::field::access_control_allow_origin), 0U);
  EXPECT_EQ(get("/").body(), page.body());
  EXPECT_EQ(get("/nosuch.js").result_int(), 404U);
  // Resolved, this path would name the existing index.html; the 404 shows that dot segments are
  // not followed to a file.
  EXPECT_EQ(get("/a/../index.html").result_int(), 404U);
}

TEST(BridgeServerStart, ServesLoopbackOnly) {
  BridgeOptions options;
  options.address = "0.0.0.0";
  // An address beyond loopback is reported as an error value, so the caller has to check the
  // result before using the server.
  auto server = BridgeServer::start(std::move(options));
  ASSERT_FALSE(server.has_value());
  EXPECT_EQ(server.error(), "the test bridge serves loopback only, not 0.0.0.0");
}

}  // namespace
}  // namespace nuvex::app::testbridge
