#include "nuvex-engine/relay/realtime/tcp_connector.hpp"

#include <boost/asio/connect.hpp>
#include <memory>

namespace nuvex::engine::relay::realtime {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

void SystemConnector::async_connect(tcp::socket& socket, const std::string& name, std::uint16_t port,
                                    std::function<void(boost::system::error_code)> done) {
  auto resolver = std::make_shared<tcp::resolver>(socket.get_executor());
  resolver->async_resolve(
      name, std::to_string(port),
      [resolver, &socket, done = std::move(done)](boost::system::error_code ec, tcp::resolver::results_type results) mutable {
        if (ec) {
          done(ec);
          return;
        }
        asio::async_connect(socket, results,
                            [resolver, done = std::move(done)](boost::system::error_code connect_ec, const tcp::endpoint&) {
                              done(connect_ec);
                            });
      });
}

}  // namespace nuvex::engine::relay::realtime
