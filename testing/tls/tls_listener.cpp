/*
 * Prepares a TLS server socket in two stages, certificate then listener, each ending in its own
 * error text.
 */
#include "testing/tls/tls_listener.hpp"

namespace nuvex::testing::tls {

std::expected<std::uint16_t, std::string> listen_with_test_certificate(const TestCa& ca, boost::asio::ssl::context& ssl,
                                                                       boost::asio::ip::tcp::acceptor& acceptor) {
  namespace asio = boost::asio;
  boost::system::error_code ec;
  ssl.use_certificate_chain_file(ca.server_cert_path().string(), ec);
  // Each step runs only if the one before succeeded, because a later success would clear ec and
  // hide the failure.
  if (!ec) ssl.use_private_key_file(ca.server_key_path().string(), asio::ssl::context::pem, ec);
  if (ec) return std::unexpected("server certificate: " + ec.message());
  // Port 0 lets the system choose a free port, which is read back once the socket is bound.
  const asio::ip::tcp::endpoint where(asio::ip::make_address("127.0.0.1"), 0);
  acceptor.open(where.protocol(), ec);
  if (!ec) acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(where, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return std::unexpected("listen on 127.0.0.1: " + ec.message());
  return acceptor.local_endpoint().port();
}

}  // namespace nuvex::testing::tls
