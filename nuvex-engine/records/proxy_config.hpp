#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/record.hpp"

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

// The fields of the two proxy variants; `username` and `password` may be left out (none), also at
// the end of the array form.
constexpr auto json_record(std::type_identity<ProxyConfig::Http>) {
  using json::field;
  using R = ProxyConfig::Http;
  return json::record<R>("ProxyConfig::Http", field("url", &R::url), field("username", &R::username).or_default(),
                         field("password", &R::password).or_default());
}
constexpr auto json_record(std::type_identity<ProxyConfig::Socks5>) {
  using json::field;
  using R = ProxyConfig::Socks5;
  return json::record<R>("ProxyConfig::Socks5", field("url", &R::url), field("username", &R::username).or_default(),
                         field("password", &R::password).or_default());
}

}  // namespace nuvex::engine::records

// ProxyConfig in JSON: a union tagged internally by "type" ("none", "system", "http", "socks5"),
// the fields of "http" and "socks5" beside the tag: {"type":"http","url":...,"username":null,
// "password":null}, or the array form ["http", url, username, password]. A download request
// writes null where it has no proxy; null is not itself a ProxyConfig.
namespace nuvex::json {
template <>
struct Codec<engine::records::ProxyConfig> {
  static Status read(Input& in, engine::records::ProxyConfig& out);
  static Status write(Output& out, const engine::records::ProxyConfig& v);
};
}  // namespace nuvex::json
