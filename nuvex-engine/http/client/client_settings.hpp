#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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
  std::size_t max_idle_per_host = 1;  // 0 counts as 1
  records::HttpPreference http = records::HttpPreference::Http1Only;
  // Redirects followed, at most 10; off, a redirect answer with its Location reaches the caller.
  bool follow_redirects = true;
  // Only https addresses, redirect targets included (clients whose answers decide what runs).
  bool https_only = false;
  // The whole exchange, from its start to the end of the body (connection, head and body
  // together); none: no such limit, only the two above.
  std::optional<std::chrono::nanoseconds> total_timeout;
  // Keeps the cookies that responses set, in memory, and sends them back on the later requests of
  // this client where the cookie rules allow (domain, path, secure, expiry).
  bool cookie_store = false;
  // Host names answered from this list instead of the resolver, as "host:port:address" (tests
  // reach several named hosts on 127.0.0.1 this way).
  std::vector<std::string> resolve;
  bool operator==(const ClientSettings&) const = default;
};

}  // namespace nuvex::engine::http
