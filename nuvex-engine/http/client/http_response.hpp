#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-engine/http/client/client_error.hpp"
#include "nuvex-engine/http/headers/header_map.hpp"

namespace nuvex::engine::http {

namespace detail {
struct CurlExchange;
}

enum class HttpVersion { Http10, Http11, Http2, Http3, Unknown };

// A response whose head has arrived; the body is read on demand, piece by piece, so the status
// and headers can be judged first. Dropping a response with an unread body closes its
// connection. One thread at a time.
class HttpResponse {
 public:
  // A response made without a connection (tests, answers relayed from elsewhere); its body is
  // handed out as one piece.
  static HttpResponse detached(std::uint16_t status, std::string url, HeaderMap headers, std::string body = {});

  HttpResponse(HttpResponse&&) noexcept;
  HttpResponse& operator=(HttpResponse&&) noexcept;
  ~HttpResponse();

  std::uint16_t status() const { return status_; }
  // The address that finally answered, after redirects.
  const std::string& url() const { return url_; }
  const HeaderMap& headers() const { return headers_; }
  HttpVersion version() const { return version_; }
  // The body's length when the response states it exactly (a single valid Content-Length and
  // no chunked transfer coding).
  std::optional<std::uint64_t> content_length() const;
  // The `WWW-Authenticate` values of the 401 answers the client's login answered on its way to
  // this response, in the order received.
  const std::vector<std::string>& answered_challenges() const { return answered_challenges_; }

  // Replaces a header of the head (callers that rewrite ranges for a window).
  void set_header(std::string_view name, std::string value) { headers_.set(name, std::move(value)); }

  // The next piece of the body, nothing at its end, or the client's failure. A stop requested
  // on `stop` ends the wait promptly with a `Stopped` error.
  std::expected<std::optional<std::string>, ClientError> next_chunk(std::stop_token stop = {});

  // The same, but the pieces go to `sink` as libcurl hands them over, without a copy of their
  // own: true once at least one piece went to the sink, false at the end of the body. The sink
  // is called on this thread only, during this call. libcurl reads on while the socket has data;
  // once `room` bytes went to the sink, the next piece waits for the next call, so one call
  // never hands over much more than `room` (the caller's memory bound).
  using BodySink = std::function<void(std::string_view)>;
  std::expected<bool, ClientError> next_chunk_into(const BodySink& sink, std::stop_token stop = {},
                                                   std::size_t room = SIZE_MAX);

 private:
  friend class HttpClient;
  HttpResponse() = default;

  std::uint16_t status_ = 0;
  std::string url_;
  HeaderMap headers_;
  std::vector<std::string> answered_challenges_;
  HttpVersion version_ = HttpVersion::Unknown;
  std::optional<std::string> detached_body_;
  std::unique_ptr<detail::CurlExchange> transfer_;
};

}  // namespace nuvex::engine::http
