#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "testing/launchers/launch.hpp"
#include "testing/launchers/launch_error.hpp"

namespace nuvex::testing::launchers {

// The user and password a proxy asks for.
struct ProxyLogin {
  std::string user = "proxyuser";
  std::string password = "proxypass";
};

// tinyproxy on 127.0.0.1: an HTTP proxy (and CONNECT tunnel) that requires Basic
// Proxy-Authorization for `login`, reaching only loopback origins in the tests.
class Tinyproxy {
 public:
  static std::expected<std::unique_ptr<Tinyproxy>, LaunchError> start(ProxyLogin login = {});

  std::uint16_t port() const { return launched_.ports.at(0); }
  // "http://127.0.0.1:PORT" (without the login).
  std::string proxy_url() const;
  const ProxyLogin& login() const { return login_; }

 private:
  Tinyproxy(Launched launched, ProxyLogin login) : launched_(std::move(launched)), login_(std::move(login)) {}
  Launched launched_;
  ProxyLogin login_;
};

// microsocks on 127.0.0.1: a SOCKS5 proxy that requires user/password authentication for `login`.
class Microsocks {
 public:
  static std::expected<std::unique_ptr<Microsocks>, LaunchError> start(ProxyLogin login = {});

  std::uint16_t port() const { return launched_.ports.at(0); }
  // "socks5://127.0.0.1:PORT" (without the login).
  std::string proxy_url() const;
  const ProxyLogin& login() const { return login_; }

 private:
  Microsocks(Launched launched, ProxyLogin login) : launched_(std::move(launched)), login_(std::move(login)) {}
  Launched launched_;
  ProxyLogin login_;
};

}  // namespace nuvex::testing::launchers
