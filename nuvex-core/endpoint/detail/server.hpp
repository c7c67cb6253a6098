#pragma once

#include <utility>  // before Boost.Asio (1.74 misses it with GCC 12)

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nuvex-core/endpoint/ipc_state.hpp"

namespace nuvex::core::endpoint::detail {

class Session;

// The HTTP/1.1 server of the endpoint: one listener on 127.0.0.1 and its connections, served by
// one io_context on the thread "nuvex-ipc". Message handlers run on threads of their own and
// post their replies back, so the server's thread never waits on them.
class Server : public std::enable_shared_from_this<Server> {
 public:
  // Opens the listener on 127.0.0.1 with a port the system picks; nothing runs yet.
  static std::expected<std::shared_ptr<Server>, std::string> listen(IpcState state);

  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const { return port_; }

  // Starts serving on the server's own thread (which keeps the server alive until it ends).
  std::expected<void, std::string> start();

  // Stops accepting, closes idle connections and lets the requests under way finish, each
  // connection closing after its answer; the thread ends once the last one has. Returns when the
  // listener is closed. Any thread, any number of times.
  void shut_down();

  // Whether the server's thread has ended, waiting up to `limit`.
  bool wait_ended(std::chrono::milliseconds limit);

  // For the connections, on the server's thread.
  boost::asio::io_context& io() { return io_; }
  const IpcState& state() const { return state_; }
  bool stopping() const { return stopping_; }

 private:
  explicit Server(IpcState state);
  void accept();
  void stop_serving();
  void run();

  boost::asio::io_context io_{1};
  boost::asio::ip::tcp::acceptor acceptor_;
  IpcState state_;
  std::uint16_t port_ = 0;
  bool stopping_ = false;                         // the server's thread only
  std::vector<std::weak_ptr<Session>> sessions_;  // the server's thread only

  std::mutex mutex_;  // "ipc server lock"
  std::condition_variable changed_;
  bool started_ = false;
  bool stop_asked_ = false;
  bool closed_ = false;
  bool ended_ = false;
};

}  // namespace nuvex::core::endpoint::detail
