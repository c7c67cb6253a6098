#include <sys/socket.h>
#include <sys/time.h>

#include <utility>  // before Boost.Asio

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app/shell/window_kind.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/file_sink.hpp"
#include "support/stand_in_panel.hpp"
#include "support/x_windows.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

// Two real processes on one session bus: a second launch hands its command line to the running
// VANDU and ends with 0.
namespace nuvex::app {
namespace {

namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::asio::ip::tcp;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::launchers::ChildProcess;
using nuvex::testing::launchers::Nginx;
using nuvex::app::testing::main_window_state;

using nuvex::testing::fixtures::text_or_empty;

fs::path todays_log() {
  log::FileLogOptions options{.folder = fs::path(std::getenv("NUVEX_DATA_DIR")) / "logs"};
  return options.folder / log::daily_file_name(options, std::chrono::system_clock::now());
}

// A second `vandu` with these arguments, started in `cwd`; its exit code. `bridged`: with the test
// bridge too, as the first (the bridge's runs are one instance per data folder).
std::optional<int> second_launch(const TempDir& dir, std::vector<std::string> args, fs::path cwd = {},
                                 bool bridged = false) {
  if (bridged) args.insert(args.begin(), "--test-bridge=127.0.0.1:0");
  args.insert(args.begin(), VANDU_PROGRAM);
  auto child = ChildProcess::spawn({args, dir.path() / "second.out", dir.path() / "second.err", cwd});
  EXPECT_TRUE(child.has_value()) << (child ? "" : child.error());
  if (!child) return std::nullopt;
  return child->wait(std::chrono::seconds(60));
}

// The first VANDU, with its test bridge; the bridge's address and token once it is up (then it
// owns the application's name on the bus).
struct FirstLaunch {
  std::optional<ChildProcess> child;
  std::uint16_t port = 0;
  std::string token;

  explicit FirstLaunch(const TempDir& dir) {
    auto spawned = ChildProcess::spawn({{VANDU_PROGRAM, "--test-bridge=127.0.0.1:0", "--pages",
                                         VANDU_SOURCE_DIR "/app/tests/page"},
                                        dir.path() / "first.out",
                                        dir.path() / "first.err"});
    EXPECT_TRUE(spawned.has_value()) << (spawned ? "" : spawned.error());
    if (!spawned) return;
    child.emplace(std::move(*spawned));
    std::string line;
    EXPECT_TRUE(eventually(
        [&] {
          line = text_or_empty(dir.path() / "first.out");
          return line.find('\n') != std::string::npos || !child->running();
        },
        std::chrono::seconds(60)))
        << text_or_empty(dir.path() / "first.err");
    std::istringstream words(line);
    std::string word, url, token_word;
    words >> word >> url >> token_word >> token;
    EXPECT_EQ(word, "test-bridge") << line << text_or_empty(dir.path() / "first.err");
    auto colon = url.rfind(':');
    if (colon != std::string::npos) port = static_cast<std::uint16_t>(std::stoul(url.substr(colon + 1)));
  }
};

// A connection to the first VANDU's bridge (`target`: "/bridge?label=...", "/control?..."),
// reading the frames it is sent.
class BridgeSocket {
 public:
  BridgeSocket(std::uint16_t port, const std::string& target) : ws_(io_) {
    tcp::resolver resolver(io_);
    boost::asio::connect(ws_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    timeval limit{60, 0};  // a read that gets nothing for 60 s fails instead of hanging
    ::setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    ws_.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& request) { request.set(beast::http::field::origin, origin); }));
    ws_.handshake("127.0.0.1:" + std::to_string(port), target);
  }
  // The next frame `pick` accepts (the others are passed over); none when none came in time.
  std::optional<json::Value> next(const std::function<bool(const json::Value&)>& pick) {
    for (;;) {
      beast::flat_buffer buffer;
      beast::error_code ec;
      ws_.read(buffer, ec);
      if (ec) return std::nullopt;
      auto frame = json::parse(beast::buffers_to_string(buffer.data()));
      if (frame && pick(*frame)) return *frame;
    }
  }
  // The next window change of this kind ("opened", "shown") whose label begins with `label`.
  std::optional<std::string> next_window(std::string_view change, std::string_view label) {
    auto frame = next([&](const json::Value& f) {
      const json::Value* what = f.find("window");
      const json::Value* name = f.find("label");
      return what && name && what->as_string() && name->as_string() && *what->as_string() == change &&
             name->as_string()->starts_with(label);
    });
    if (!frame) return std::nullopt;
    return *frame->find("label")->as_string();
  }

 private:
  boost::asio::io_context io_;
  websocket::stream<tcp::socket> ws_;
};

TEST(SecondLaunch, HandsItsLinksToTheRunningVanduAndEnds) {
  auto dir = TempDir::create("second").value();
  fs::create_directories(dir.path() / "site");
  std::ofstream(dir.path() / "site" / "file.bin") << "content";
  fs::create_directories(dir.path() / "elsewhere");
  std::ofstream(dir.path() / "elsewhere" / "x.torrent") << "d4:infod4:name1:xee";
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir.path() / "site"}));

  FirstLaunch first(dir);
  ASSERT_TRUE(first.child && first.child->running()) << text_or_empty(dir.path() / "first.err");
  BridgeSocket windows(first.port, "/control?token=" + first.token);
  const auto err = [&] { return text_or_empty(dir.path() / "second.err") + text_or_empty(dir.path() / "first.err"); };

  const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";
  EXPECT_EQ(second_launch(dir, {magnet}, {}, true), 0) << err();
  EXPECT_EQ(windows.next_window("opened", "torrent-"), "torrent-" + shell::hex_text(magnet));

  EXPECT_EQ(second_launch(dir, {"x.torrent"}, dir.path() / "elsewhere", true), 0) << err();
  const fs::path torrent = fs::canonical(dir.path() / "elsewhere" / "x.torrent");
  EXPECT_EQ(windows.next_window("opened", "torrent-"), "torrent-" + shell::hex_text(torrent.string()));

  EXPECT_EQ(second_launch(dir, {nginx.url("/file.bin")}, {}, true), 0) << err();
  EXPECT_TRUE(windows.next_window("opened", "capture-").has_value()) << err();

  EXPECT_EQ(second_launch(dir, {}, {}, true), 0) << err();
  EXPECT_EQ(windows.next_window("shown", "main"), "main") << err();

  EXPECT_EQ(first.child->stop(std::chrono::seconds(60)), 0);
  EXPECT_NE(text_or_empty(todays_log()).find("handed the launch to the running VANDU"), std::string::npos);
}

// Whether the application's name is owned on this test's session bus.
bool vandu_owns_its_name() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", "org.vandu.Vandu"), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned;
}

// A bare second launch brings up the main window of a VANDU started in the background.
TEST(SecondLaunch, WithoutLinksShowsTheMainWindow) {
  testing::StandInPanel panel;  // a panel for the tray, so the background start stays hidden
  auto dir = TempDir::create("bare").value();
  auto first = ChildProcess::spawn({{VANDU_PROGRAM, "--background", "--pages", VANDU_SOURCE_DIR "/app/tests/page"},
                                    dir.path() / "first.out",
                                    dir.path() / "first.err"});
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(eventually([&] { return vandu_owns_its_name() || !first->running(); }, std::chrono::seconds(90)))
      << text_or_empty(dir.path() / "first.err");
  ASSERT_TRUE(first->running()) << text_or_empty(dir.path() / "first.err");
  EXPECT_EQ(second_launch(dir, {"--background"}), 0);
  EXPECT_NE(main_window_state(), "IsViewable");
  EXPECT_EQ(second_launch(dir, {}), 0) << text_or_empty(dir.path() / "second.err");
  EXPECT_TRUE(eventually([] { return main_window_state() == "IsViewable"; }, std::chrono::seconds(60)));
}

}  // namespace
}  // namespace nuvex::app
