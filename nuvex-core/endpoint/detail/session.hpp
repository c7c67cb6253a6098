#pragma once

#include <utility>  // before Boost.Asio/Beast (1.74 misses it with GCC 12)

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>

#include "nuvex-core/endpoint/routes.hpp"

namespace nuvex::core::endpoint::detail {

class Server;

// One connection: requests read one after another (keep-alive), each answered by the routes.
// Lives on the server's thread; a message handler's thread only posts its reply back.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket socket, std::shared_ptr<Server> server);
  void start();
  // The server stops: an idle connection closes now, a busy one after its answer.
  void stop();

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  void read_request();
  void on_header(boost::beast::error_code ec);
  void answer_head(const Request& request, bool body_too_long);
  void read_body();
  void on_body(boost::beast::error_code ec);
  void call_handler(MessageCall call);
  void send(Reply reply, bool close);
  void on_sent(boost::beast::error_code ec, bool close);
  void linger();
  void drain();
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::shared_ptr<boost::beast::http::response<boost::beast::http::string_body>> response_;
  std::shared_ptr<Server> server_;
  bool idle_ = false;  // waiting for the next request
  bool closed_ = false;
  std::array<char, 16 * 1024> drain_buffer_{};
  std::size_t drained_ = 0;
};

}  // namespace nuvex::core::endpoint::detail
