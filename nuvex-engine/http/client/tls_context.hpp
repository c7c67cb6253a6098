#pragma once

#include <openssl/ssl.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "nuvex-engine/http/client/tls_config.hpp"

// TLS contexts for code that speaks TLS outside the HTTP client (its own sockets).
namespace nuvex::engine::http {

struct SslCtxDeleter {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using SslContext = std::unique_ptr<SSL_CTX, SslCtxDeleter>;

// An OpenSSL client context under the policy: TLS 1.2 to 1.3, peer verification on, the
// system's roots (or the policy's bundle), its ALPN list.
std::expected<SslContext, std::string> make_ssl_context(const TlsClientConfig& config);

// Prepares one connection for `host`: sends it as SNI (unless it is an IP address) and makes the
// handshake fail unless the certificate names it.
std::expected<void, std::string> expect_peer_host(SSL* ssl, std::string_view host);

}  // namespace nuvex::engine::http
