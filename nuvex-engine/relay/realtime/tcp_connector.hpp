#pragma once

#include <utility>  // before Boost.Asio (1.74 misses it with GCC 12)

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <cstdint>
#include <functional>
#include <string>

namespace nuvex::engine::relay::realtime {

// Opens the realtime channel's TCP connection. `done` is called at most once, on the socket's
// executor; closing the socket ends an attempt in progress. The channel bounds the whole attempt
// on its own clock, so a connector that never finishes is given up.
class TcpConnector {
 public:
  virtual ~TcpConnector() = default;
  virtual void async_connect(boost::asio::ip::tcp::socket& socket, const std::string& name, std::uint16_t port,
                             std::function<void(boost::system::error_code)> done) = 0;
};

// The system's resolver, then a connect to each address it gives in turn.
class SystemConnector final : public TcpConnector {
 public:
  void async_connect(boost::asio::ip::tcp::socket& socket, const std::string& name, std::uint16_t port,
                     std::function<void(boost::system::error_code)> done) override;
};

}  // namespace nuvex::engine::relay::realtime
