#pragma once

#include <gtest/gtest.h>

#include <utility>  // before Boost.Asio/Beast (1.74 misses it with GCC 12)

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/time.h>

#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"

namespace nuvex::app::testbridge::testing {

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's own run with its test bridge, in a home and data folder of its own.
struct BridgedProgram {
  std::optional<nuvex::testing::launchers::ChildProcess> child;
  std::string url;
  std::string token;
};

// Starts `program` (the build's own by default) with its test bridge, HOME, the data folder and
// the XDG folders in `dir` and the arguments `more`, and reads where it listens.
inline BridgedProgram start_program(const nuvex::testing::fixtures::TempDir& dir,
                                    const std::filesystem::path& program = VANDU_PROGRAM,
                                    const std::vector<std::string>& more = {}) {
  namespace fs = std::filesystem;
  for (const char* folder : {"home", "data", "state", "config", "runtime"}) fs::create_directories(dir.path() / folder);
  fs::permissions(dir.path() / "runtime", fs::perms::owner_all);
  ::setenv("HOME", (dir.path() / "home").c_str(), 1);
  ::setenv("NUVEX_DATA_DIR", (dir.path() / "data").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (dir.path() / "runtime").c_str(), 1);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  BridgedProgram out;
  std::vector<std::string> argv{program.native(), "--test-bridge=127.0.0.1:0", "--pages", VANDU_SOURCE_DIR "/app/tests/page"};
  argv.insert(argv.end(), more.begin(), more.end());
  auto child = nuvex::testing::launchers::ChildProcess::spawn({argv, dir.path() / "out", dir.path() / "err"});
  EXPECT_TRUE(child.has_value()) << (child ? "" : child.error());
  if (!child) return out;
  out.child.emplace(std::move(*child));
  std::string line;
  EXPECT_TRUE(nuvex::testing::fixtures::eventually(
      [&] {
        line = read_all(dir.path() / "out");
        return line.find('\n') != std::string::npos || !out.child->running();
      },
      std::chrono::seconds(60)))
      << read_all(dir.path() / "err");
  std::istringstream words(line);
  std::string word, token_word;
  words >> word >> out.url >> token_word >> out.token;
  EXPECT_EQ(word, "test-bridge") << line << read_all(dir.path() / "err");
  EXPECT_TRUE(out.url.starts_with("http://127.0.0.1:")) << line;
  EXPECT_EQ(token_word, "token") << line;
  EXPECT_EQ(out.token.size(), 32U) << line;
  return out;
}

// Opens the WebSocket `target` of the program's bridge with the bridge's own origin.
inline void open_bridge_socket(boost::asio::io_context& io,
                               boost::beast::websocket::stream<boost::asio::ip::tcp::socket>& ws,
                               const BridgedProgram& program, const std::string& target) {
  namespace beast = boost::beast;
  std::string origin = program.url.substr(0, program.url.size() - 1);  // without the last "/"
  std::string port = origin.substr(origin.rfind(':') + 1);
  boost::asio::ip::tcp::resolver resolver(io);
  boost::asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", port));
  ws.set_option(beast::websocket::stream_base::decorator(
      [origin](beast::websocket::request_type& request) { request.set(beast::http::field::origin, origin); }));
  ws.handshake("127.0.0.1:" + port, target);
}

// A page's connection to the bridge as the window "main".
class BridgeConnection {
 public:
  explicit BridgeConnection(const BridgedProgram& program) : ws_(io_) {
    open_bridge_socket(io_, ws_, program, "/bridge?label=main&token=" + program.token);
  }

  // Sends one call and returns its reply frame ({"id":N,"ok":...}); events in between are skipped.
  std::string call(const std::string& cmd, const std::string& args_json = "{}") {
    const std::string id = std::to_string(++calls_);
    ws_.write(boost::asio::buffer(R"({"id":)" + id + R"(,"cmd":")" + cmd + R"(","args":)" + args_json + "}"));
    const std::string prefix = R"({"id":)" + id + ",";
    for (;;) {
      boost::beast::flat_buffer buffer;
      ws_.read(buffer);
      std::string frame = boost::beast::buffers_to_string(buffer.data());
      if (frame.starts_with(prefix)) return frame;
    }
  }

  // Sends one call without waiting for a reply.
  void send(const std::string& cmd, const std::string& args_json = "{}") {
    ws_.write(boost::asio::buffer(R"({"id":)" + std::to_string(++calls_) + R"(,"cmd":")" + cmd + R"(","args":)" +
                                  args_json + "}"));
  }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  int calls_ = 0;
};

// The test's control connection to the bridge: frames go out, and reading waits at most a minute
// for the next one (then it throws).
class ControlConnection {
 public:
  explicit ControlConnection(const BridgedProgram& program) : ws_(io_) {
    open_bridge_socket(io_, ws_, program, "/control?token=" + program.token);
    timeval bound{60, 0};
    ::setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  }

  void send(const std::string& frame) { ws_.write(boost::asio::buffer(frame)); }

  // Reads frames until one equals `frame`.
  void read_until(const std::string& frame) {
    for (;;) {
      boost::beast::flat_buffer buffer;
      ws_.read(buffer);
      if (boost::beast::buffers_to_string(buffer.data()) == frame) return;
    }
  }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
};

}  // namespace nuvex::app::testbridge::testing
