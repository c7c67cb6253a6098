#pragma once

#include <utility>  // before Boost.Asio (1.74 misses it with GCC 12)

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <expected>
#include <string>

#include "testing/tls/test_ca.hpp"

namespace nuvex::testing::tls {

// For a stand-in on Boost.Asio: loads the CA's server certificate and key into `ssl` and makes
// `acceptor` listen on 127.0.0.1 with an ephemeral port, which it gives back. The error says
// which step failed ("server certificate: ...", "listen on 127.0.0.1: ...").
std::expected<std::uint16_t, std::string> listen_with_test_certificate(const TestCa& ca, boost::asio::ssl::context& ssl,
                                                                       boost::asio::ip::tcp::acceptor& acceptor);

}  // namespace nuvex::testing::tls
