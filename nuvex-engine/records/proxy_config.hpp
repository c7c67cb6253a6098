#pragma once

#include <optional>
#include <string>
#include <variant>

namespace nuvex::engine::records {

// How the engine reaches the network for a download: directly, through the system's proxy
// settings, or through a given HTTP or SOCKS5 proxy with optional credentials.
struct ProxyConfig {
  struct None {
    bool operator==(const None&) const = default;
  };
  struct System {
    bool operator==(const System&) const = default;
  };
  // `url` may lack a scheme; the HTTP source supplies one.
  struct Http {
    std::string url;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool operator==(const Http&) const = default;
  };
  struct Socks5 {
    std::string url;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool operator==(const Socks5&) const = default;
  };

  // Alternatives in declaration order ("none", "system", "http", "socks5").
  using Variant = std::variant<None, System, Http, Socks5>;

  Variant value = None{};

  bool operator==(const ProxyConfig&) const = default;
};

}  // namespace nuvex::engine::records
