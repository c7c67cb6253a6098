#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::core::settings {

enum class ProxyMode { none, system, http, socks5 };
constexpr auto json_enum(std::type_identity<ProxyMode>) {
  return json::enumeration<ProxyMode>("ProxyMode", {{ProxyMode::none, "none"},
                                                    {ProxyMode::system, "system"},
                                                    {ProxyMode::http, "http"},
                                                    {ProxyMode::socks5, "socks5"}});
}

// Whether and through which proxy the engine and the video tools connect. `password` is a
// secret: protected in the stored text, masked in the export and diagnostics copies.
struct Proxy {
  ProxyMode mode = ProxyMode::system;
  std::string address;
  std::string username;
  std::string password;
  std::vector<std::string> bypass;
  friend bool operator==(const Proxy&, const Proxy&) = default;
};

constexpr auto json_record(std::type_identity<Proxy>) {
  using json::field;
  using P = Proxy;
  return json::record<P>("Proxy", field("mode", &P::mode), field("address", &P::address),
                         field("username", &P::username), field("password", &P::password), field("bypass", &P::bypass))
      .defaulted();
}

}  // namespace nuvex::core::settings
