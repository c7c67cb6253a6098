#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The host's blocking HTTP client to the application's endpoint on 127.0.0.1: libcurl easy
// handles sharing one connection cache, never through a proxy.
namespace nuvex::native_host::host {

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// A request that got no complete answer: libcurl's result, the system error behind it (0 when
// none), whether the connection was made, and libcurl's description.
struct HttpFailure {
  int curl_code = 0;
  int os_errno = 0;
  bool connected = false;
  bool timed_out = false;
  bool too_large = false;
  bool peer_refused = false;  // `peer_check` refused the connection
  std::string description;
};

struct HttpRequest {
  std::uint16_t port = 0;
  std::string path;                                        // "/v1/message"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string_view body;                                   // sent as a POST when `post`
  bool post = false;
  std::chrono::milliseconds timeout{20'000};               // the whole exchange
  std::size_t body_limit = 16 * 1024 * 1024;               // a longer answer fails
  // Asked for every connection made for this request, with its local port, once it is made and
  // before a byte is sent (a reused connection was asked when it was made); false closes it and
  // fails the request with `peer_refused`. None: every connection is taken.
  std::function<bool(std::uint16_t local_port)> peer_check;
};

class HttpAgent {
 public:
  // Connect limit for every request; idle connections kept for reuse.
  static constexpr std::chrono::milliseconds kConnectTimeout{600};
  static constexpr long kIdleConnections = 4;

  HttpAgent();
  ~HttpAgent();
  HttpAgent(const HttpAgent&) = delete;
  HttpAgent& operator=(const HttpAgent&) = delete;

  // Every status comes back as an answer; safe from several threads at once.
  std::expected<HttpAnswer, HttpFailure> send(const HttpRequest& request) const;

  struct Shared;  // the libcurl share and its locks

 private:
  std::unique_ptr<Shared> shared_;
};

}  // namespace nuvex::native_host::host
