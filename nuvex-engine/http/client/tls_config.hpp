#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nuvex::engine::http {

// The TLS policy of every HTTPS client: TLS 1.3 and 1.2 only, the TLS library's default cipher
// suites and groups, the server's certificate chain and host name verified against the system's
// trusted roots, no client certificate.
struct TlsClientConfig {
  // Protocols offered in ALPN, in order; written by the client builder from the HTTP preference.
  std::vector<std::string> alpn;
  // A bundle of roots used in place of the system's (private or test authorities).
  std::optional<std::filesystem::path> ca_file;
  bool operator==(const TlsClientConfig&) const = default;
};

// Checks that the TLS library serves TLS 1.2 and 1.3 and returns the policy; the error is the
// library's text.
std::expected<TlsClientConfig, std::string> tls_client_config(
    std::optional<std::filesystem::path> ca_file = std::nullopt);

// The engine's builder of its TLS policy (`Engine::create` runs it once).
std::function<std::expected<std::shared_ptr<const TlsClientConfig>, std::string>()> engine_tls_build(
    std::optional<std::filesystem::path> ca_file = std::nullopt);

}  // namespace nuvex::engine::http
