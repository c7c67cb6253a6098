/*
 * Puts the TLS policy into effect on OpenSSL objects. `tls_client_config` only tests the protocol
 * range and records the choices; `make_ssl_context` later turns such a record into a context with
 * roots and ALPN. `expect_peer_host` then ties a single connection to its host, which must happen
 * before the handshake. Failures come back as text that joins the failed step with OpenSSL's own
 * reason.
 */
#include "nuvex-engine/http/client/tls_context.hpp"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <array>

#include "nuvex-engine/http/client/tls_config.hpp"

namespace nuvex::engine::http {
namespace {

// Appends the oldest error in this thread's OpenSSL queue, if there is one, then empties the queue
// so that a later failure is not explained by a stale entry.
std::string openssl_error(std::string_view what) {
  std::string text(what);
  if (const unsigned long code = ERR_get_error(); code != 0) {
    std::array<char, 256> buf{};
    ERR_error_string_n(code, buf.data(), buf.size());
    text += ": ";
    text += buf.data();
  }
  ERR_clear_error();
  return text;
}

bool is_ip_literal(const std::string& host) {
  std::array<unsigned char, 16> out{};
  return inet_pton(AF_INET, host.c_str(), out.data()) == 1 || inet_pton(AF_INET6, host.c_str(), out.data()) == 1;
}

}  // namespace

std::expected<TlsClientConfig, std::string> tls_client_config(std::optional<std::filesystem::path> ca_file,
                                                              std::string_view trust_hint) {
  // This context is only a probe and is freed on return. The CA file is not opened here, so an
  // unreadable one first shows up in `make_ssl_context`.
  SslContext ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return std::unexpected(openssl_error("cannot create a TLS context"));
  if (SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(ctx.get(), TLS1_3_VERSION) != 1) {
    return std::unexpected(openssl_error("TLS 1.2 and 1.3 are not available"));
  }
  TlsClientConfig config;
  config.ca_file = std::move(ca_file);
  config.trust_hint = std::string(trust_hint);
  return config;
}

std::function<std::expected<std::shared_ptr<const TlsClientConfig>, std::string>()> engine_tls_build(
    std::optional<std::filesystem::path> ca_file, std::string_view trust_hint) {
  // The hint is copied into a string because the view's text may be gone by the time the function
  // runs.
  return [ca_file, hint = std::string(trust_hint)]() -> std::expected<std::shared_ptr<const TlsClientConfig>, std::string> {
    auto config = tls_client_config(ca_file, hint);
    if (!config) return std::unexpected(config.error());
    return std::make_shared<const TlsClientConfig>(std::move(*config));
  };
}

std::expected<SslContext, std::string> make_ssl_context(const TlsClientConfig& config) {
  SslContext ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return std::unexpected(openssl_error("cannot create a TLS context"));
  if (SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(ctx.get(), TLS1_3_VERSION) != 1) {
    return std::unexpected(openssl_error("TLS 1.2 and 1.3 are not available"));
  }
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  // A CA file is loaded instead of the default paths, not on top of them, so the system's roots do
  // not count then.
  const int loaded = config.ca_file ? SSL_CTX_load_verify_locations(ctx.get(), config.ca_file->c_str(), nullptr)
                                    : SSL_CTX_set_default_verify_paths(ctx.get());
  if (loaded != 1) return std::unexpected(openssl_error("cannot load the trusted roots"));
  if (!config.alpn.empty()) {
    std::string wire;
    for (const std::string& p : config.alpn) {
      // The length must fit in one byte, and ALPN does not allow an empty name.
      if (p.empty() || p.size() > 255) return std::unexpected(std::string("invalid ALPN protocol name"));
      // Each name follows its length byte: "h2" and "http/1.1" give 2, "h2", 8, "http/1.1", 12
      // bytes in all.
      wire.push_back(static_cast<char>(p.size()));
      wire += p;
    }
    // Unlike the other setters here, this one returns 0 on success.
    if (SSL_CTX_set_alpn_protos(ctx.get(), reinterpret_cast<const unsigned char*>(wire.data()),
                                static_cast<unsigned int>(wire.size())) != 0) {
      return std::unexpected(openssl_error("cannot set ALPN"));
    }
  }
  return ctx;
}

std::expected<void, std::string> expect_peer_host(SSL* ssl, std::string_view host) {
  std::string name(host);
  // An IPv6 host from a URL comes in brackets, which neither the address check nor OpenSSL
  // accepts: "[::1]" becomes "::1".
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  if (name.empty()) return std::unexpected(std::string("empty host name"));
  SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
  // An address is matched against the certificate's IP entries, and SNI is left out because it
  // carries DNS names only.
  if (is_ip_literal(name)) {
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str()) != 1) {
      return std::unexpected(openssl_error("cannot set the expected address"));
    }
    return {};
  }
  if (SSL_set_tlsext_host_name(ssl, name.c_str()) != 1) return std::unexpected(openssl_error("cannot set SNI"));
  // A wildcard must fill its whole label: "*.example.com" can match, "w*.example.com" cannot.
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (SSL_set1_host(ssl, name.c_str()) != 1) return std::unexpected(openssl_error("cannot set the expected host"));
  return {};
}

}  // namespace nuvex::engine::http
