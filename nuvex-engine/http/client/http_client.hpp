#pragma once

#include <expected>
#include <memory>
#include <stop_token>

#include "nuvex-engine/http/client/client_error.hpp"
#include "nuvex-engine/http/client/client_settings.hpp"
#include "nuvex-engine/http/client/http_request.hpp"
#include "nuvex-engine/http/client/http_response.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::http {

namespace detail {
struct ClientCore;
}

// An HTTP/1.1 and HTTP/2 client over libcurl with its own connection cache: only http and https
// (redirects too, at most 10), the TLS policy, the proxy, the user agent and the time-outs of its
// settings. Several threads may send at once; each exchange takes its own cached handle.
class HttpClient {
 public:
  // Sends the request and returns once the head of the final response has arrived (redirects
  // followed), or the failure. A stop on `stop` ends the exchange within a few tens of
  // milliseconds with a `Stopped` error.
  std::expected<HttpResponse, ClientError> send(HttpRequest request, std::stop_token stop = {}) const;

 private:
  friend std::expected<HttpClient, records::EngineError> build_http_client(const ClientSettings& settings);
  explicit HttpClient(std::shared_ptr<detail::ClientCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::ClientCore> core_;
};

// Builds a client from the settings. A proxy address that cannot be used fails with
// `InvalidUrl` "proxy: {}"; a user agent with a control character with `Network` "cannot create
// HTTP client: {}".
std::expected<HttpClient, records::EngineError> build_http_client(const ClientSettings& settings);

}  // namespace nuvex::engine::http
