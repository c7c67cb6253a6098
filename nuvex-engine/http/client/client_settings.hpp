#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/proxy_config.hpp"

namespace nuvex::engine::http {

// What one HTTP client is built from.
struct ClientSettings {
  TlsClientConfig tls;
  records::ProxyConfig proxy;
  std::string user_agent;
  // Establishing a connection: TCP, proxy and TLS.
  std::chrono::nanoseconds connect_timeout = std::chrono::seconds(30);
  // One read of a response: waiting for the head or for the next piece of the body.
  std::chrono::nanoseconds read_timeout = std::chrono::seconds(30);
  // The whole exchange, from connecting to the body's last byte; zero: no such bound.
  std::chrono::nanoseconds total_timeout{0};
  std::size_t max_idle_per_host = 1;  // 0 counts as 1
  records::HttpPreference http = records::HttpPreference::Http1Only;
  // Redirects followed, at most 10; off, a redirect answer with its Location reaches the caller.
  bool follow_redirects = true;
  // Only https addresses, redirect targets included (clients whose answers decide what runs).
  bool https_only = false;
  bool operator==(const ClientSettings&) const = default;
};

}  // namespace nuvex::engine::http
