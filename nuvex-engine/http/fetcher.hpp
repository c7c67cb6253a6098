#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-engine/http/fetch_error.hpp"
#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/http/client/http_request.hpp"
#include "nuvex-engine/http/client/http_response.hpp"

namespace nuvex::engine::http {

// A byte range to ask for: from `start`, up to the exclusive `end` when given.
struct RequestRange {
  std::uint64_t start = 0;
  std::optional<std::uint64_t> end;
  bool operator==(const RequestRange&) const = default;
};

// The `Range` value: "bytes=start-(end-1)" when the end is above the start, else "bytes=start-".
std::string range_header_value(const RequestRange& range);

// The way one user of the HTTP source (a worker, the probe, a remote reader) talks HTTP: its own
// client (so its own connections) and the download's shared context. One thread at a time.
class HttpFetcher {
 public:
  // Builds the client from the context's settings; a build failure is kept and reported by
  // every send.
  HttpFetcher(std::shared_ptr<HttpContext> context, std::uint32_t worker);

  // An unsent request for the URL: the context's method, default headers (without
  // `Authorization` for a URL outside the download's sources, and without `Cookie` for a URL
  // outside the primary's origin), `Range`, a usable `If-Range`, the authorization value (own
  // sources only) and the body.
  HttpRequest build_request(const std::string& url, const std::optional<RequestRange>& range,
                            const std::optional<std::string>& if_range,
                            std::optional<std::string> authorization) const;

  // Sends one request and returns the final response whatever its status (body unread), or the
  // failure. A stop on `stop` ends the exchange promptly.
  std::expected<HttpResponse, FetchError> send(const std::optional<RequestRange>& range, const std::string& url,
                                               const std::optional<std::string>& if_range,
                                               std::stop_token stop = {});

  const std::shared_ptr<HttpContext>& context() const { return context_; }
  std::uint32_t worker() const { return worker_; }
  bool ntlm_authenticated() const { return ntlm_authenticated_; }

 private:
  std::expected<HttpClient, records::EngineError> client_;
  std::shared_ptr<HttpContext> context_;
  std::uint32_t worker_ = 0;
  bool ntlm_authenticated_ = false;
};

// The next piece of the body, nothing at its end, or a class 0 failure (`Timeout`, or `Network`
// with the failure's chain of texts); a stop gives `Paused` class 3.
std::expected<std::optional<std::string>, FetchError> next_body_chunk(HttpResponse& response,
                                                                      std::stop_token stop = {});

// The same with the pieces handed to `sink` as they arrive (about `room` bytes at most): true
// once some went to it, false at the end of the body.
std::expected<bool, FetchError> next_body_chunk_into(HttpResponse& response, const HttpResponse::BodySink& sink,
                                                     std::stop_token stop = {}, std::size_t room = SIZE_MAX);

}  // namespace nuvex::engine::http
