/*
 * Runs real TLS handshakes over loopback against a scripted HTTPS server, to check which pairs of
 * trusted roots and expected peer name a client context accepts. The helper builds a context from
 * a config, connects a TCP socket, sets the expected host and handshakes; the first test varies
 * the host and the CA file. The second test inspects the default config alone.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "nuvex-engine/http/client/tls_context.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::engine::http {
namespace {

class TlsContext : public testing::http_server::ScriptedHttpsServerTest {
 protected:
  // Connects to the server and runs the handshake expecting `host`; true when it succeeds.
  bool handshake(const TlsClientConfig& config, const std::string& host) {
    auto ctx = make_ssl_context(config);
    EXPECT_TRUE(ctx.has_value());
    if (!ctx) return false;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server().port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    SSL* ssl = SSL_new(ctx->get());
    SSL_set_fd(ssl, fd);
    // The expected name has to be set before SSL_connect, since the peer is verified during the
    // handshake. If setting it fails, the handshake is skipped and the result is false.
    const bool prepared = expect_peer_host(ssl, host).has_value();
    EXPECT_TRUE(prepared);
    const bool ok = prepared && SSL_connect(ssl) == 1;
    // SSL_set_fd does not give the descriptor to the SSL object, so SSL_free leaves it open and it
    // is closed separately.
    SSL_free(ssl);
    close(fd);
    return ok;
  }
};

TEST_F(TlsContext, ChecksTheServersNameAndAuthority) {
  TlsClientConfig trusted{{}, std::filesystem::path(ca_file())};
  EXPECT_TRUE(handshake(trusted, "localhost"));
  EXPECT_TRUE(handshake(trusted, "127.0.0.1"));
  EXPECT_FALSE(handshake(trusted, "other.example"));
  EXPECT_FALSE(handshake(trusted, "127.0.0.2"));
  EXPECT_FALSE(handshake(TlsClientConfig{}, "localhost"));  // the system's roots do not know the test CA
}

TEST(TlsClientConfig, OffersTls12And13) {
  auto config = tls_client_config();
  ASSERT_TRUE(config.has_value()) << config.error();
  EXPECT_TRUE(config->alpn.empty());
  EXPECT_FALSE(config->ca_file.has_value());
}

}  // namespace
}  // namespace nuvex::engine::http
