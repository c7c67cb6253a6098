#pragma once

#include <utility>  // before Boost.Asio (1.74 misses it with GCC 12)

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "nuvex-base/json/value.hpp"
#include "testing/account_service/detail/standin_state.hpp"

namespace nuvex::testing::account_service::detail {

using TlsStream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;
using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;

// One realtime WebSocket of the stand-in, run on its connection's thread and io_context. The
// fields under "membership" are read and written under the data lock; the rest only on the io.
class RealtimeSession : public std::enable_shared_from_this<RealtimeSession> {
 public:
  RealtimeSession(ServiceData& data, TlsStream& stream, boost::asio::io_context& io, std::size_t connection);

  // Accepts the upgrade and serves the WebSocket until it ends, on the calling thread.
  void run(const UpgradeRequest& upgrade);

  // Posted to the session's io: safe from any thread and under the data lock.
  void send_text(std::string text);
  void meet(RealtimeFault fault);
  void end();

  // Membership (data lock).
  const std::size_t connection;
  std::string topic;
  std::string presence_key;
  std::string user_id;
  bool joined = false;
  std::optional<json::Value> meta;

 private:
  struct Outgoing {
    std::string bytes;
    bool text = true;
  };

  void read_next();
  void on_frame(std::string text);
  void queue(Outgoing frame);
  void write_next();
  void finish();

  ServiceData& data_;
  boost::asio::io_context& io_;
  boost::beast::websocket::stream<TlsStream&> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<Outgoing> outgoing_;
  bool writing_ = false;
  bool reading_stopped_ = false;
  bool finished_ = false;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
};

}  // namespace nuvex::testing::account_service::detail
