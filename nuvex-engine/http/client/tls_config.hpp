#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::engine::http {

// The next step for an untrusted certificate when the program names none of its own.
inline constexpr std::string_view kDefaultTrustHint = "as a trusted CA file";

// The TLS policy of every HTTPS client: TLS 1.3 and 1.2 only, the TLS library's default cipher
// suites and groups, the server's certificate chain and host name verified against the system's
// trusted roots, no client certificate.
struct TlsClientConfig {
  // Protocols offered in ALPN, in order; written by the client builder from the HTTP preference.
  std::vector<std::string> alpn;
  // A bundle of roots used in place of the system's (private or test authorities).
  std::optional<std::filesystem::path> ca_file;
  // How the user of this program trusts a server's certificate, the next step that an
  // untrusted certificate's error text names: "pass the server's certificate <trust_hint>".
  std::string trust_hint = std::string(kDefaultTrustHint);
  bool operator==(const TlsClientConfig&) const = default;
};

// Checks that the TLS library serves TLS 1.2 and 1.3 and returns the policy; the error is the
// library's text.
std::expected<TlsClientConfig, std::string> tls_client_config(
    std::optional<std::filesystem::path> ca_file = std::nullopt, std::string_view trust_hint = kDefaultTrustHint);

// The engine's builder of its TLS policy (`Engine::create` runs it once).
std::function<std::expected<std::shared_ptr<const TlsClientConfig>, std::string>()> engine_tls_build(
    std::optional<std::filesystem::path> ca_file = std::nullopt, std::string_view trust_hint = kDefaultTrustHint);

}  // namespace nuvex::engine::http
